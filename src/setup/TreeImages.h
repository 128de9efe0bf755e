#pragma once
// The pictures of the navigation tree's nodes, by their fixed image index.

#include <QIcon>
#include <QList>

namespace wyx {

// Image indexes of the navigation tree.
enum TTreeImage : int {
    tiModem = 0,      // default modem and ordinary modems
    tiModems = 1,     // "Modems"
    tiNetwork = 2,    // network root and "Design"
    tiCommLog = 3,    // "CommLog"
    tiMaster = 8,     // a modem whose role is "Master Station"
    tiRepeater = 9,   // a modem whose role is "Repeater"
    tiSettings = 11,  // "Settings"
    tiImageCount = 12,
};

// Twelve 18 x 18 pictures; the indexes without a meaning are empty.
QList<QIcon> MakeTreeSystemImages();

}  // namespace wyx
