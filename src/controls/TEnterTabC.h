#pragma once

#include <QObject>
#include <QPointer>

class PreVisualizaTeclas;

class QKeyEvent;
class QWidget;

// Makes Enter move the focus to the next control of its owner form, or press a focused button.
// The form sees the key before its controls do, so Enter in any of them moves on.
class TEnterTabC : public QObject
{
    Q_OBJECT

public:
    // Throws std::invalid_argument when the owner is not a form (a top-level window).
    explicit TEnterTabC(QObject* owner);
    ~TEnterTabC() override;

    bool EnterAsTab() const { return m_enterAsTab; }
    void setEnterAsTab(bool on);
    // Enter on a focused button presses it instead of moving on.
    bool AllowDefault() const { return m_allowDefault; }
    void setAllowDefault(bool on) { m_allowDefault = on; }

    // What the form does with a key: true when it was Enter and has been acted on.
    bool DoEnterAsTab(QWidget* form, const QKeyEvent& key);

private:
    static QObject* checkedForm(QObject* owner);

    QPointer<QWidget> m_form;
    PreVisualizaTeclas* m_preview;
    bool m_enterAsTab = false;
    bool m_allowDefault = true;
};
