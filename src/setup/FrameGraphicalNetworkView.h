#pragma once
// The network's design view: one icon per modem and one directed link per radio link on the
// draw panel. The person places modems, draws and deletes links, chooses a background picture,
// the icon size and what the icon labels show; every change goes back into the network, and
// the view redraws itself from the network whenever it notifies.

#include <QList>
#include <QImage>
#include <functional>
#include <string>

#include "setup/FrameNetworkView.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSplitter;

namespace wyx {

class TDPIconObject;
class TDPLinkObject;
class TDrawPanel;
class TMModem;

class TMGraphicalNetworkView : public TMNetworkView {
    Q_OBJECT
public:
    explicit TMGraphicalNetworkView(QWidget* owner = nullptr);
    ~TMGraphicalNetworkView() override;

    void ViewUpdate() override;
    void ViewUpdate(TMObserverEvent) override { ViewUpdate(); }
    // The selected modem's object ID, else the selected link's, else empty.
    std::string GetSelection() override;
    // Free-line mode from the selected icon.
    void AddLink() override;
    // Makes the modem's icon the selected one; nothing when the panel shows no such icon.
    void SelectModem(const std::string& modemId);
    TMObserverFrame* CreateNew(QWidget* owner) override { return new TMGraphicalNetworkView(owner); }
    void SetNetwork(TMNetwork* network) override;

    std::string GetModemLabel(TMModem* modem);
    int GetModemImageIndex(TMModem* modem);
    // A route-table value as the routing-table list shows it: the destination terminal address
    // in the network's notation, ":", the route; empty for a text without a colon.
    std::string FormatRoute(const std::string& route);

    // ---- the panel's events ----
    void DrawPanel1LinkCreated(TDPLinkObject* link);
    void DrawPanel1IconActive();
    void DrawPanel1AfterLinkDelete(const std::string& source, const std::string& target);
    void DrawPanel1FixedIconPosition(TDPIconObject* icon);
    void DrawPanel1IconDoubleClicked(TDPIconObject* icon);
    void DrawPanel1LinkDoubleClicked(TDPLinkObject* link);
    void DrawPanel1MouseDown(bool leftButton);
    void DrawPanel1MouseUp(int x, int y);

    // ---- the controls' handlers ----
    void CheckBoxShowRoutesClick();
    void ComboBoxIconSizeSelect(int index);
    void SetImage();
    void Button2Click();
    void AspectRatioCheckMouseUp();

    // The background file the person picks; empty for Cancel. Tests replace it.
    std::function<std::string()> ChooseBackgroundFile;

    // ---- controls ----
    QWidget* PanelDrawArea;
    QWidget* PanelSettings;
    QWidget* PanelRoutingMap;
    QPushButton* ButtonAddModemDefault;
    QPushButton* ButtonAddModem;
    QComboBox* ComboBoxIconSize;
    QRadioButton* RadioButtonNames;
    QRadioButton* RadioButtonAddresses;
    QRadioButton* RadioButtonTerminalAddresses;
    QRadioButton* RadioButtonAll;
    QCheckBox* CheckBoxShowRoutes;
    QPushButton* Button1;
    QPushButton* Button2;
    QCheckBox* AspectRatioCheck;
    QSplitter* Splitter1;
    QWidget* PanelRoutingTables;
    QLabel* Label2;
    QListWidget* ListBoxRoutingTables;

    // Created on the first SetNetwork; null before.
    TDrawPanel* DrawPanel1 = nullptr;
    bool Updating = false;
    bool LeftButtonDown = false;

    QList<QImage> ImageListZorvalink;
    QList<QImage> ImageListZorvamax;
    QList<QImage> ImageListSmall;
    QList<QImage> ImageListCombined;

private:
    void CreateDrawPanel();
    void FillRoutingTables(TMNetwork* network);
    // Loads the network's background picture, from its stored path or beside the system file;
    // a picture that cannot be read is reported once and the background stays empty.
    void LoadNetworkBackground(TMNetwork* network);

    // The background file whose failure was reported last, so a page switch does not repeat it.
    std::string reportedBackground_;
};

}  // namespace wyx
