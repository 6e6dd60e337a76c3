#pragma once

#include <QDialog>

// What the program's modal windows share: numbered results, what Esc and the window system's
// close request do, Enter moving on like Tab, and the on-screen keyboard hidden and the
// window centred on the screen each time it is shown.
class ModalDialog : public QDialog
{
    Q_OBJECT

public:
    // accept() ends with mrOk, reject() with mrCancel; done() takes any other number.
    enum ModalResult { mrNone = 0, mrOk = 1, mrCancel = 2 };
    // Esc: reject() (Cancel) or nothing (Ignore). Subclasses may override escapePressed().
    enum class EscapeKey { Cancel, Ignore };
    // The window system's close (title-bar button, Alt+F4): reject() (Cancel) or nothing (Ignore).
    enum class CloseRequest { Cancel, Ignore };
    // Where the window's "pnTeclado" panel sits; it is hidden and the window shrunk by it.
    enum class KeyboardPanel { None, Beside, Below };

    explicit ModalDialog(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~ModalDialog() override;

    void setEscapeKey(EscapeKey escape) { m_escape = escape; }
    EscapeKey escapeKey() const { return m_escape; }
    void setCloseRequest(CloseRequest close) { m_close = close; }
    CloseRequest closeRequest() const { return m_close; }
    // Enter moves the focus to the next control in tab order, or presses a focused push button.
    // The window sees Enter before its controls do, so a memo's Enter moves on too.
    void setEnterMovesFocus(bool moves) { m_enterMovesFocus = moves; }
    bool enterMovesFocus() const { return m_enterMovesFocus; }
    void setKeyboardPanel(KeyboardPanel panel) { m_keyboard = panel; }

public slots:
    void accept() override;
    void reject() override;

protected:
    virtual void escapePressed();
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void moveFocusOn();

    EscapeKey m_escape = EscapeKey::Cancel;
    CloseRequest m_close = CloseRequest::Cancel;
    KeyboardPanel m_keyboard = KeyboardPanel::None;
    bool m_enterMovesFocus = false;
};
