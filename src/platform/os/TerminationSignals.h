#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM and SIGINT turned into a Qt signal on the thread that created this object. The
// handler only writes a byte to a socket pair; everything else happens in the event loop.
// One instance per process; the previous handlers come back when it is destroyed.
class TerminationSignals : public QObject
{
    Q_OBJECT

public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    // A signal arrived while an instance lives, whether or not the event loop has seen it yet
    // (for work done before the loop runs, such as a schema update between two scripts).
    static bool requested();

signals:
    void received(int signalNumber);

private:
    void readSignal();

    QSocketNotifier* m_notifier = nullptr;
};
