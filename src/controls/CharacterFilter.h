#pragma once

#include <QValidator>

class QKeyEvent;

// The characters an edit takes: digits plus a few others. Typed keys outside the set are
// dropped; text that arrives otherwise (pasted, dropped) keeps only the characters inside it.
class CharacterFilter : public QValidator
{
    Q_OBJECT

public:
    CharacterFilter(const QString& alsoAllowed, QObject* parent);

    bool accepts(QChar c) const { return (c.isDigit() && c.unicode() < 128) || m_alsoAllowed.contains(c); }
    // A key that types a printable character the set refuses.
    bool refuses(const QKeyEvent& event) const;
    State validate(QString& input, int& pos) const override;

private:
    QString m_alsoAllowed;
};
