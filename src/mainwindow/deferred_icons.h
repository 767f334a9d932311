#pragma once
// The application style with one difference: the extension buttons' icons that every menu bar
// and tool bar makes when it is built (and shows only when its items do not fit) read their
// pictures when first drawn or measured. Reading them had every image-format plugin loaded and
// asked about each file before the main window could be painted.

#include <QProxyStyle>

#include <functional>

// An icon that `make` makes the first time anything asks it for a picture or a size.
QIcon deferredIcon(std::function<QIcon()> make);

class DeferredIconStyle : public QProxyStyle {
public:
    // Wraps the application's default style, or the style of the given name.
    DeferredIconStyle() = default;
    explicit DeferredIconStyle(const QString& key) : QProxyStyle(key) {}
    QIcon standardIcon(StandardPixmap sp, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};

// Makes the application's style a DeferredIconStyle over the style it has chosen (its -style
// option, QT_STYLE_OVERRIDE or the desktop's own).
void installDeferredIconStyle();
