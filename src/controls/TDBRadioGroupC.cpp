/*
 * Binds a text field to a set of radio buttons. setItems rebuilds one button per item, with the
 * item's index as its button id and its object name "Item<index>", and arranja places the buttons
 * column by column. refresh checks the button whose item text equals the field's text and enables
 * the buttons as the link allows typing. A click runs through callHandler: the field takes the
 * clicked item's text when the link can enter edit mode, and otherwise the buttons are set back to
 * the field's value.
 */
#include "controls/TDBRadioGroupC.h"

#include "controls/Eventos.h"
#include "controls/FieldLink.h"
#include "platform/data/Field.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

// The grid layout is built with this box as its parent, so it becomes the box's own layout; the
// link's first callback is refresh and its second does nothing.
TDBRadioGroupC::TDBRadioGroupC(const QString& titulo, QWidget* parent)
    : QGroupBox(titulo, parent), m_link(new FieldLink(
                                     this, [this] { refresh(); }, [] {})),
      m_grupo(new QButtonGroup(this)), m_layout(new QGridLayout(this))
{
    connect(m_grupo, &QButtonGroup::idClicked, this, &TDBRadioGroupC::onClicked);
}

void TDBRadioGroupC::setItems(const QStringList& items)
{
    // Each old button leaves the group before it is deleted, so no stale id stays behind to match
    // a new item.
    for (QAbstractButton* b : m_grupo->buttons()) {
        m_grupo->removeButton(b);
        delete b;
    }
    m_items = items;
    // Button id i is the item's index, so ItemIndex() and the id that onClicked receives both
    // index m_items directly.
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], this);
        b->setObjectName(QStringLiteral("Item%1").arg(i));
        m_grupo->addButton(b, i);
    }
    arranja();
    refresh();
}

void TDBRadioGroupC::setColumns(int columns)
{
    m_columns = qMax(1, columns);
    arranja();
}

void TDBRadioGroupC::arranja()
{
    // Items go down the first column, then the next, as many to a column as it takes.
    const int porColuna = (int(m_items.size()) + m_columns - 1) / m_columns;
    // Example: 5 items in 2 columns give porColuna (5+1)/2 = 3, so items 0–2 fill rows 0–2 of
    // column 0 and items 3–4 fill rows 0–1 of column 1; with no items porColuna is 0 and the loop
    // never runs.
    for (int i = 0; i < m_items.size(); ++i)
        m_layout->addWidget(botao(i), porColuna ? i % porColuna : 0, porColuna ? i / porColuna : 0);
}

int TDBRadioGroupC::ItemIndex() const
{
    return m_grupo->checkedId();
}

QRadioButton* TDBRadioGroupC::botao(int item) const
{
    return static_cast<QRadioButton*>(m_grupo->button(item));
}

void TDBRadioGroupC::setDataSource(DataSource* source)
{
    m_link->setDataSource(source);
}

void TDBRadioGroupC::setDataField(const QString& name)
{
    m_link->setDataField(name);
}

Field* TDBRadioGroupC::field() const
{
    return m_link->field();
}

void TDBRadioGroupC::refresh()
{
    const Field* f = m_link->field();
    // A null field, or a text that matches no item, gives -1, so the loop below leaves every
    // button unchecked.
    const int item = f ? int(m_items.indexOf(f->asString())) : -1;
    // An exclusive group keeps one button checked; with no item it must let go of it.
    m_grupo->setExclusive(false);
    for (int i = 0; i < m_items.size(); ++i) {
        botao(i)->setChecked(i == item);
        botao(i)->setEnabled(m_link->acceptsTyping());
    }
    m_grupo->setExclusive(true);
}

void TDBRadioGroupC::onClicked(int item)
{
    callHandler(
        [&] {
            // When edit mode cannot be entered, refresh moves the check mark back to the field's
            // current item; an id outside m_items gives an empty text through value().
            if (m_link->edit())
                m_link->field()->setValue(m_items.value(item));
            else
                refresh();
        },
        objectName() + QStringLiteral(".OnClick"));
}
