#pragma once
// The base of every page that shows one network: it remembers the network by its object ID and
// looks it up in the current system on every use, so a page never points to a deleted network.

#include <string>

#include "ui_common/MObserverFrame.h"

namespace wyx {

class TMNetwork;

class TMNetworkView : public TMObserverFrame {
    Q_OBJECT
public:
    explicit TMNetworkView(QWidget* owner = nullptr);
    ~TMNetworkView() override;

    // Looks the network up by object ID in the current system and shows it (none when the ID
    // names no network); without a current system nothing happens.
    void SetSubject(const std::string& objectId) override;
    std::string GetSubject() override { return NetworkID; }
    // Detaches from the network shown now and attaches to this one; null or a network outside
    // the current system shows none.
    virtual void SetNetwork(TMNetwork* network);
    // The observed network, found again by its ID; null when it is gone.
    TMNetwork* GetNetwork() const;

    std::string NetworkID;

protected:
    // A page that was hidden while its network changed catches up when it is shown.
    void showEvent(QShowEvent* event) override;
};

}  // namespace wyx
