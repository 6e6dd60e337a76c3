#pragma once

#include <QObject>

class QWidget;

// Enter moves to the next control as Tab does; a focused button still takes Enter itself.
// Installed on a form, it sees the keys its controls leave unhandled.
class EnterTab : public QObject
{
    Q_OBJECT

public:
    static void instala(QWidget* form);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};
