#pragma once

#include <QString>

// The order-status events and the order they follow: PLC, CFM, SPS, SPE or RTP, DSP, CON, with
// CAN possible at any step before CON. CON and CAN are final.

// Whether `code` is an order-status code (every other code stays in the inbox only).
bool CodigoDeStatus(const QString& code);
// Whether a `polling` row at `atual` (empty: no code yet) moves to `novo`: only forward, and
// never away from a final status. A current code that is not a status is replaced.
bool StatusAvanca(const QString& atual, const QString& novo);
// Codes iFood documents beyond the statuses (cancellation requests, negotiation...); any other
// code is new to this program and is logged the first time it comes.
bool CodigoConhecido(const QString& code);
