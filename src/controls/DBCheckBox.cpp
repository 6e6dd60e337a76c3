/*
 * Shows a Boolean field as a check box through a FieldLink. The link calls refresh when the data
 * changes; refresh shows the field's value and enables the box only when the link accepts typing.
 * A click tries to put the dataset into edit and writes the new state; if that fails, refresh puts
 * the box back.
 */
#include "controls/DBCheckBox.h"

#include "controls/Eventos.h"
#include "controls/FieldLink.h"
#include "platform/data/Field.h"

DBCheckBox::DBCheckBox(const QString& text, QWidget* parent)
    : QCheckBox(text, parent), m_link(new FieldLink(
                                   this, [this] { refresh(); }, [] {}))
{
    connect(this, &QCheckBox::clicked, this, &DBCheckBox::onClicked);
}

void DBCheckBox::setDataSource(DataSource* source)
{
    m_link->setDataSource(source);
}

void DBCheckBox::setDataField(const QString& name)
{
    m_link->setDataField(name);
}

Field* DBCheckBox::field() const
{
    return m_link->field();
}

void DBCheckBox::refresh()
{
    const Field* f = m_link->field();
    // With no field bound, the box shows unchecked.
    setChecked(f && f->asBoolean());
    setEnabled(m_link->acceptsTyping());
}

void DBCheckBox::onClicked(bool checked)
{
    callHandler(
        [&] {
            // When edit fails, refresh undoes the toggle the click already showed.
            if (m_link->edit())
                m_link->field()->setValue(checked);
            else
                refresh();
        },
        objectName() + QStringLiteral(".OnClick"));
}
