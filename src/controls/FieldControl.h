#pragma once

#include "base/uFuncoesUteis.h"
#include "controls/Eventos.h"
#include "controls/FieldLink.h"
#include "controls/TitleFeedback.h"
#include "platform/data/DbError.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFocusEvent>

// What the four field controls share on top of their Qt widget: the required flag, the
// caption label that shows where the focus is, and the host's enter and exit handlers.
//
// Only a move of the focus inside the window counts as entering or leaving: a window that
// loses activation (an alert coming up) or a popup menu leaves the control entered.
template <typename Base> class FieldControl : public Base
{
public:
    using Base::Base;

    bool _01Obrigatorio() const { return m_title.obrigatorio(); }
    void set_01Obrigatorio(bool obrigatorio) { m_title.setObrigatorio(obrigatorio); }
    QLabel* _02Titulo() const { return m_title.titulo(); }
    void set_02Titulo(QLabel* titulo) { m_title.setTitulo(titulo); }

    TNotifyEvent _OnEnter;
    TNotifyEvent _OnExit;

    // The field shown, on the data source's current row.
    DataSource* dataSource() const { return m_link->dataSource(); }
    void setDataSource(DataSource* source) { m_link->setDataSource(source); }
    QString dataField() const { return m_link->dataField(); }
    void setDataField(const QString& name) { m_link->setDataField(name); }
    Field* field() const { return m_link->field(); }

protected:
    // Made by each control with its own refresh and write-back.
    FieldLink* m_link = nullptr;

    // Writes what the user typed to the field before the exit handler reads it.
    virtual void writeBack() {}

    void focusInEvent(QFocusEvent* event) override
    {
        Base::focusInEvent(event);
        if (m_entered)
            return;
        m_entered = true;
        m_title.enter();
        callHandler(_OnEnter, this, this->objectName() + QStringLiteral(".OnEnter"));
    }

    void focusOutEvent(QFocusEvent* event) override
    {
        Base::focusOutEvent(event);
        if (!m_entered || event->reason() == Qt::ActiveWindowFocusReason ||
            event->reason() == Qt::PopupFocusReason)
            return;
        m_entered = false;
        const bool written = tryWriteBack();
        m_title.exit();
        if (!written) {
            // A click on a button of the window: its handler reports the refusal before acting,
            // so the user sees it once.
            if (event->reason() != Qt::MouseFocusReason ||
                !qobject_cast<QAbstractButton*>(QApplication::focusWidget()))
                queueExitHandler(this, [this] {
                    callHandler([this] { reportRefusedValue(this); },
                                this->objectName() + QStringLiteral(".OnExit"));
                });
            return;
        }
        // The exit action runs once the focus has arrived elsewhere: an alert it shows then
        // cannot interrupt the move and run the action a second time.
        queueExitHandler(
            this, [this] { callHandler(_OnExit, this, this->objectName() + QStringLiteral(".OnExit")); });
    }

private:
    // Writes what the user typed. Text the field cannot hold stays in the control, held as
    // refused until a write succeeds; false then.
    bool tryWriteBack()
    {
        bool refused = false;
        callHandler(
            [&] {
                try {
                    writeBack();
                } catch (const InvalidValue& e) {
                    refused = true;
                    m_refusal = e.message();
                }
            },
            this->objectName() + QStringLiteral(".OnExit"));
        if (!refused) {
            releaseRefusedValue(this);
            return true;
        }
        holdRefusedValue(this, {[this] { return !tryWriteBack(); }, [this] { reportRefusal(); },
                                [this] { m_link->showField(); }});
        return false;
    }

    // The label goes to the log, the user sees only that the value is wrong, and the focus
    // comes back to the field.
    void reportRefusal()
    {
        GravaLogErro(QStringLiteral("Componentes"), QString(), false, m_refusal,
                     this->objectName() + QStringLiteral(".OnExit"));
        ExibeAlerta(InvalidValue::userMessage(), TAPressioneESC);
        this->setFocus(Qt::OtherFocusReason);
    }

    TitleFeedback m_title;
    bool m_entered = false;
    QString m_refusal;
};
