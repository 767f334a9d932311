#pragma once
// What a host hands the button strip with every value: the refusals of one transfer of its own,
// logged to "error.log" in a folder of their own.

#include "error_control.h"
#include "outside_values.h"
#include "prompter.h"
#include "terminator.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

struct HostValues {
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    RecordingTerminator terminator;
    ErrorControl errors{prompter, terminator};
    OutsideValues outside{errors, QStringLiteral("frm_main"), QStringLiteral("Main_ButtonRefresh")};
    HostValues() { errors.starterrorhandler(dir.filePath(QStringLiteral("error.log")), 2); }
    // The lines the log holds.
    QStringList logged() const {
        QFile f(dir.filePath(QStringLiteral("error.log")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
};
