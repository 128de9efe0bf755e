#pragma once
// The settings differences dialog: for one network, a grid with a column per modem and a row per
// WYX ID on which the modems' settings differ. Created once and reused.

#include <QDialog>
#include <string>

class QTableWidget;

namespace wyx {

class TWYXProgressTracker;

class TDiffForm : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kCaption = "Differences between modem settings (only differing values are shown)";

    explicit TDiffForm(QWidget* parent = nullptr);
    ~TDiffForm() override;

    void SetNetworkId(const std::string& networkId) { NetworkId = networkId; }
    // Builds the grid for the network of the stored ID in the current system; a network that is
    // gone is told in a warning box and the grid keeps its content.
    void Fill(TWYXProgressTracker* progress);
    bool ShowModal();

    QTableWidget* Grid() const { return StringGrid1; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void FormResize();

    std::string NetworkId;
    QTableWidget* StringGrid1;
};

}  // namespace wyx
