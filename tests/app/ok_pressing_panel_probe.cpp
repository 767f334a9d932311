// The panel as the program runs it, with an operator who presses OK in every message box that has
// the button as soon as the box is up.
#include "panel_main.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QMessageBox>

namespace {

class PressesOk : public QObject {
protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show)
            if (auto* box = qobject_cast<QMessageBox*>(o))
                if (QAbstractButton* ok = box->button(QMessageBox::Ok))
                    QMetaObject::invokeMethod(ok, &QAbstractButton::click, Qt::QueuedConnection);
        return false;
    }
};

} // namespace

int main(int argc, char** argv) {
    PressesOk operatorsHand;
    return runPanel(argc, argv, [&operatorsHand](QApplication& app) {
        app.installEventFilter(&operatorsHand);
    });
}
