// The program: until the main window takes over, a small window that opens the configured link,
// asks the scaler for its firmware version and shows the outcome.
#include "app_context.h"
#include "config_store.h"
#include "parameter_protocol.h"
#include "prompter.h"
#include "terminator.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// Opens the link of the active unit and reads the firmware version (data type 210).
QString connectAndReadVersion(AppContext& ctx) {
    AppState& st = ctx.state;
    ctx.link.CloseLink();
    if (!ctx.link.OpenLink(st.CurrentLink.CommsActiveChannel)) {
        st.ScalerOnline = false;
        return QStringLiteral(" Scaler OFF-Line\n") + ctx.link.lastError();
    }
    st.ScalerOnline = true;
    ctx.link.SetLinkParameter(1);
    QByteArray reply;
    if (User_ProtocolTXRX(ctx, CMD_READ, 0, 0, 210, reply, true) != TXRX_FAILED &&
        reply.size() > 9 && !reply.startsWith("F0000")) {
        if (const auto version = answerValue(reply)) {
            ctx.link.SetLinkParameter(5);
            return QStringLiteral(" Scaler ON-Line\nFirmware version %1").arg(*version);
        }
    }
    st.ScalerOnline = false;
    return QStringLiteral(" Scaler OFF-Line\nThe scaler did not answer the version request");
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QtPrompter prompter;
    Terminator terminator;
    AppContext ctx(prompter, terminator);
    terminator.addCleanup([&ctx] { ctx.link.CloseLink(); });

    try {
        Reg_LoadSettings(ctx.state);
    } catch (const ScalerError& e) {
        // The values that did not convert have taken their defaults; say so and go on.
        ctx.errors.Adderror(QStringLiteral("main"), QStringLiteral("Reg_LoadSettings"), e.number,
                            true, e.description);
    }

    QWidget window;
    window.setWindowTitle(QStringLiteral("Q5 Control Panel"));
    auto* layout = new QVBoxLayout(&window);
    auto* state = new QLabel(QStringLiteral(" Connecting..."), &window);
    state->setObjectName(QStringLiteral("lbl_scaler_state"));
    layout->addWidget(state);
    window.resize(360, 120);
    prompter.setParent(&window);
    window.show();

    QTimer::singleShot(0, &window, [&] { state->setText(connectAndReadVersion(ctx)); });
    const int code = app.exec();
    ctx.link.CloseLink();
    return code;
}
