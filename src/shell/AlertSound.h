#pragma once

// What plays the new-order sound. The program plays it through Qt Multimedia; tests record the
// requests instead.
class AlertSound
{
public:
    virtual ~AlertSound() = default;
    virtual void play() = 0;
};
