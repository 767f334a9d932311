#pragma once
// ButtonStrip: the scaler's ten programmable front-panel buttons on screen. Each button works from
// the strip's own copy of one ButtonDef (handed in with PassButtonState as its 120-unit text form)
// and shows one of two pictures, "Released" (dark) or "Pressed" (lit). A lamp state per button
// makes it lit, dark or blinking: an input button is lit while its input is the main input and
// blinks while it is the preview input.
//
// The strip never talks to the scaler: a press raises ActionButton(l_value, i_messagetype,
// i_channel), asking the host to write l_value to data type i_messagetype on channel i_channel.
// The signal is raised synchronously; the host may pass new records (PassButtonState) and call
// ValueSet from its handler, and the rest of the press then uses the copies as the host left them.

#include "records.h"

#include <QColor>
#include <QTimer>
#include <QWidget>
#include <array>

class OutsideValues;
class PropertyBag;
class QLabel;

class ButtonStrip : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool InstantMain READ InstantMain WRITE setInstantMain)
    Q_PROPERTY(bool PreviewFollow READ PreviewFollow WRITE setPreviewFollow)
    Q_PROPERTY(bool StaticButtons READ StaticButtons WRITE setStaticButtons)
public:
    static constexpr int ButtonCount = 10;

    // LampState values.
    enum : int32_t { LampDark = 0, LampLit = 1, LampBlinkDark = 2, LampBlinkLit = 3 };
    struct Lamp {
        int32_t LampState = LampDark;
        int16_t LitType = 0;     // the data type the button is lit or blinking for; 0 none
        int16_t PreviewMark = 0; // 165 when lit for the main input and also the preview input
    };

    explicit ButtonStrip(QWidget* parent = nullptr);

    // Replaces button copy `index` with the record that `Buffer` (the 120-unit text form) carries.
    // Lamps, captions and pictures are not touched. Error 9 for an index outside 0..9, error 5
    // for a text too short to carry a record.
    void PassButtonState(const QString& Buffer, int index);
    // Every caption label shows the Caption of its copy without leading and trailing blanks.
    void InitiliseButtons();
    // The host reports that data type i_messagetype now has value Value. A button that stores the
    // value cannot hold one beyond 16 bits: it is refused through `outside` (the host's transfer)
    // and the button keeps its own; lamps follow as for any other value.
    void ValueSet(int i_messagetype, int Value, OutsideValues& outside);
    // Exactly the steps of a mouse press on button New_button (no release follows). Error 9 for
    // an index outside 0..9.
    void ButtonPress(int New_button);
    // Exactly the steps of a mouse release on button New_button: a running repeat ends and an
    // increment or decrement button goes dark. Error 9 for an index outside 0..9.
    void ButtonRelease(int New_button);
    // A held button's repeat is running.
    bool repeating() const { return m_rpttime.isActive(); }

    QColor BackColor() const { return m_backColor; }
    void setBackColor(const QColor& c);
    int BackStyle() const { return m_backStyle; }
    void setBackStyle(int v);
    int BorderStyle() const { return m_borderStyle; }
    void setBorderStyle(int v);
    int ButtonPressed() const { return m_buttonPressed; }
    void setButtonPressed(int v) { m_buttonPressed = static_cast<int16_t>(v); }
    // True: presses are ignored (display only).
    bool StaticButtons() const { return m_static; }
    void setStaticButtons(bool v) { m_static = v; }
    // True: an input button takes the main input at the first press; False: the first press
    // previews the input and a second press on the same button takes it to the main output.
    bool InstantMain() const { return m_instantMain; }
    void setInstantMain(bool v) { m_instantMain = v; }
    // True: a select press also selects the same input as preview.
    bool PreviewFollow() const { return m_previewFollow; }
    void setPreviewFollow(bool v) { m_previewFollow = v; }

    void readProperties(const PropertyBag& bag);
    void writeProperties(PropertyBag& bag);

    // State as the strip keeps it.
    const ButtonDef& buttonCopy(int index) const { return m_copies.at(static_cast<size_t>(index)); }
    Lamp ButtonLamps(int index) const { return m_lamps.at(static_cast<size_t>(index)); }
    bool showsPressed(int index) const { return m_showsPressed.at(static_cast<size_t>(index)); }
    int PendingButton() const { return m_pending; }
    int HeldButton() const { return m_held; }
    QWidget* pic_bttn1(int index) const { return m_pics.at(static_cast<size_t>(index)); }
    QLabel* lbl_bttn(int index) const { return m_labels.at(static_cast<size_t>(index)); }
    const QTimer& rpttime() const { return m_rpttime; }
    const QTimer& tmr_screenupdate() const { return m_screenUpdate; }

Q_SIGNALS:
    void ActionButton(int l_value, int i_messagetype, int i_channel);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    enum LampAction { ActionPaint = 0, ActionSelect = 1, ActionRelease = 2 };
    void UpdateButtonLamps(int index, int t, int32_t newState, LampAction action);
    void press(int i);
    void release(int i);
    void rpttimeTick();
    void paintLamps();
    void showPicture(int j, bool pressed);
    ButtonDef& copy(int i) { return m_copies[static_cast<size_t>(i)]; }
    Lamp& lamp(int i) { return m_lamps[static_cast<size_t>(i)]; }

    std::array<ButtonDef, ButtonCount> m_copies{};
    std::array<Lamp, ButtonCount> m_lamps{};
    std::array<bool, ButtonCount> m_showsPressed{};
    int16_t m_held = 0;
    bool m_heldWithMouse = false; // the held button was pressed with the mouse (not a key)
    int16_t m_pending = 0;

    QColor m_backColor;
    int m_backStyle = 1;
    int m_borderStyle = 0;
    int16_t m_buttonPressed = 0;
    bool m_static = false;
    bool m_instantMain = true;
    bool m_previewFollow = true;

    std::array<QWidget*, ButtonCount> m_pics{};
    std::array<QLabel*, ButtonCount> m_labels{};
    QTimer m_screenUpdate;
    QTimer m_rpttime;
};
