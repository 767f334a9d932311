/*
 * Makes icons whose pictures are produced on first use. DeferredIconEngine holds a factory, runs
 * it the first time the icon is painted, measured or asked for its sizes or nullness, and then
 * forwards every request to the QIcon it made. DeferredIconStyle hands out such icons for the two
 * tool bar extension buttons only and passes every other standard icon to its base style.
 * installDeferredIconStyle wraps the style the application has chosen.
 */
#include "deferred_icons.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QStyleOption>
#include <QWidget>

#include <functional>
#include <optional>

namespace {

// An icon made by `make` the first time anything asks it for a picture or a size.
class DeferredIconEngine : public QIconEngine {
public:
    explicit DeferredIconEngine(std::function<QIcon()> make) : m_make(std::move(make)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override {
        return icon().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return icon().availableSizes(mode, state);
    }
    bool isNull() override { return icon().isNull(); }
    QString key() const override { return QStringLiteral("DeferredIconEngine"); }
    // The copy keeps the factory and any icon already made, so cloning after first use does not
    // run the factory again.
    QIconEngine* clone() const override {
        auto* copy = new DeferredIconEngine(m_make);
        copy->m_icon = m_icon;
        return copy;
    }

private:
    // The factory runs once; m_icon stays set afterwards, even when the icon it made is null.
    QIcon& icon() {
        if (!m_icon)
            m_icon = m_make();
        return *m_icon;
    }
    std::function<QIcon()> m_make;
    std::optional<QIcon> m_icon;
};

} // namespace

QIcon deferredIcon(std::function<QIcon()> make) {
    return QIcon(new DeferredIconEngine(std::move(make)));
}

QIcon DeferredIconStyle::standardIcon(StandardPixmap sp, const QStyleOption* option,
                                      const QWidget* widget) const {
    if (sp != SP_ToolBarHorizontalExtensionButton && sp != SP_ToolBarVerticalExtensionButton)
        return QProxyStyle::standardIcon(sp, option, widget);
    // What the pictures depend on (the direction, the widget's style) as it is now.
    std::optional<QStyleOption> opt;
    if (option)
        opt = *option;
    // A widget gone by then is not asked (the pictures are the same without it).
    QPointer<QWidget> w(const_cast<QWidget*>(widget));
    // The style may be replaced or destroyed before the icon is first drawn; the icon is then
    // null.
    QPointer<const DeferredIconStyle> self(this);
    return deferredIcon([self, sp, opt, w]() -> QIcon {
        if (!self)
            return QIcon();
        // The qualified call skips virtual dispatch; going through standardIcon again would only
        // return another deferred icon.
        return self->QProxyStyle::standardIcon(sp, opt ? &*opt : nullptr, w.data());
    });
}

void installDeferredIconStyle() {
    // Uses the current style's name, so the wrapper delegates to the same style.
    QApplication::setStyle(new DeferredIconStyle(QApplication::style()->name()));
}
