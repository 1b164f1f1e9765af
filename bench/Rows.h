#pragma once

#include "Table.h"

/// How big the work is, and how often it is measured.
struct Plan {
    int listedMessages;
    int photos;
    int parsedMessages;
    int parsedContacts;
    int bridgeMebibytes;
    int shortRounds;  ///< For work of a millisecond or so.
    int longRounds;   ///< For work of a second or so.
    int growthRounds; ///< For such work against a tenth of itself.
};

// Each of these has a process and an empty working directory to itself.
void MessageRows(const Plan& plan, const Table& table);
void PhotoRows(const Plan& plan, const Table& table);
void ParseRows(const Plan& plan, const Table& table);
void BridgeRows(const Plan& plan, const Table& table);
void PairingRow(const Plan& plan, const Table& table);
