#pragma once
// The monitoring configuration view: what the monitoring program does with the current system
// (polled parameters and the poll list, delays, send mode, log files, graph memory, triggers and
// actions), the start of the monitoring program with the system file, and the import of
// triggers and actions from a saved system file. Everything it edits lives in the system's
// monitoring settings; the view keeps none of it.

#include <QStyledItemDelegate>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/MMonitoringPages.h"
#include "setup/FrameSystemView.h"

class QLabel;
class QLineEdit;
class QTableWidget;

namespace Ui {
class MonitoringSystemView;
}

namespace wyx {

class TActionForm;
class TMMonitoringSettings;
class TPollItemForm;
class TSelectStringDialog;
class TTriggerForm;
class TUpDown;

// Draws a grid cell's text at 3, 1 from its corner, cut to the cell: characters are dropped from
// the end while the text is wider than the cell less 5 pixels; when any was dropped, extraDrops
// more go and ".." is appended.
class TFittedCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    TFittedCellDelegate(int extraDrops, QObject* parent);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    static QString Fit(const QFontMetrics& metrics, QString text, int cellWidth, int extraDrops);

private:
    int extraDrops_;
};

class TMMonitoringSystemView : public TMSystemView {
    Q_OBJECT
public:
    explicit TMMonitoringSystemView(QWidget* owner = nullptr);
    ~TMMonitoringSystemView() override;

    // Full refresh from the current system's settings (not while the view is hidden: showing it
    // refreshes).
    void ViewUpdate() override;
    void ViewUpdate(TMObserverEvent event) override;
    // Nothing is selectable.
    std::string GetSelection() override { return {}; }
    // Attaches to the current system (the text is kept as SubjectId) and refreshes.
    void SetSubject(const std::string& objectId) override;
    TMObserverFrame* CreateNew(QWidget* owner) override;
    void Select(const std::string& subjectName, const std::string& viewName) override;
    std::string GetSelectedNetwork() override { return {}; }
    std::string GetSelectedModem() override { return {}; }

    // ---- what the view asks of its surroundings; tests replace them ----
    // The folder selection for the log files: starts at folder, true with the chosen folder in
    // it; a cancelled dialog leaves it as it was.
    std::function<bool(std::string& folder)> ExecuteFolderDialog;
    // The file to import from, starting in the working folder; false when cancelled.
    std::function<bool(std::string& fileName)> ExecuteImportDialog;
    // Starts a program of the program folder with an argument vector; true when it started.
    std::function<bool(const std::string& program, const std::vector<std::string>& args)> StartProgram;
    // The program that monitors a saved system.
    static constexpr const char* kMonitorProgram = "wyxmon";
    // Set at start: the first refresh in anycast mode warns about masters whose firmware cannot
    // answer anycast polls.
    static bool AnycastWarningPending;

    // The reusable dialogs, made on first use.
    TTriggerForm& TriggerForm();
    TActionForm& ActionForm();
    TPollItemForm& PollItemForm();
    TSelectStringDialog& SelectStringDialog();

    // ---- handlers ----
    void CheckListBoxParametersClickCheck();
    void ButtonUpdateClick();
    void CheckBoxCustomConnectionsClick();
    void RadioGroupOnlineClick(int itemIndex);
    void UpDown1Click(int position);
    void UpDown2Click(int position);
    // A number field's text changed: stored when the whole text is a number of the field's
    // range, else nothing is stored.
    void EditCycleDelayChange(QObject* edit);
    void EditDataCacheSizeChange();
    // The person is done with a number field (Enter, or the focus left it): a text that is no
    // number of its range is refused with the range, and the field and the setting go back to
    // the value they held before the typing began.
    void EditNumberFinished(QObject* edit);
    void Button2Click();
    void EditMainLogPrefixChange();
    void EditPrefixChange(int kind, const QString& text);
    void CheckBoxAppendPrefixClick();
    void CheckBoxAllowPollListClick();
    void ButtonAddClick();
    void ButtonRemoveClick();
    void ButtonDuplicateClick();
    void ButtonEditClick();
    void Button1Click();
    void ButtonAddTriggerClick();
    void ButtonEditTriggerClick();
    void ButtonRemoveTriggerClick();
    void ButtonDuplicateTriggerClick();
    void ButtonUpClick();
    void ButtonDownClick();
    void ButtonAddActionClick();
    void ButtonEditActionClick();
    void ButtonRemoveActionClick();
    void ButtonDuplicateActionClick();
    void ButtonImportClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A number field of the polling settings and the setting it shows and stores. Committed is
    // the value it held when the typing began: what a refused text leaves in place.
    struct TNumberField {
        QLineEdit* Edit;
        QLabel* Label;
        TUpDown* Arrows;
        TMNumberRange Range;
        std::function<int64_t(const TMMonitoringSettings&)> Stored;
        std::function<void(TMMonitoringSettings&, int64_t)> Store;
        int64_t Committed = 0;
    };

    TMMonitoringSettings* Settings() const;
    TNumberField* NumberField(const QObject* edit);
    // The field shows the stored value, which becomes the one a refused text goes back to.
    void ShowNumberField(TNumberField& field, const TMMonitoringSettings& settings);
    void FillParameters();
    void FillGrids();
    void RefreshEstimates();
    void CheckAnycastFirmware();
    void ApplyAdvancedEnabling();
    void CopyMainPrefix();
    // The element row the grid's current row stands for (the first when none is current).
    static int SelectedRow(const QTableWidget* grid);
    static void SetUpGrid(QTableWidget* grid, const char* const* headers, const std::vector<int>& widths,
                          int extraDrops);
    std::string WorkingDir() const;
    // The polling settings beside the log and graph settings where both fit the width the view
    // is shown in (its parent's, a scroll area's viewport), else one under the other.
    void ArrangeForWidth(int width);

    std::unique_ptr<Ui::MonitoringSystemView> ui;
    bool Updating = false;
    std::vector<TNumberField> numberFields_;
    // The width the view needs with its columns side by side, as last measured so.
    int sideBySideWidth_ = 0;
    // Children of the view, made on first use.
    TSelectStringDialog* selectDialog_ = nullptr;
    TTriggerForm* triggerForm_ = nullptr;
    TActionForm* actionForm_ = nullptr;
    TPollItemForm* pollItemForm_ = nullptr;
};

}  // namespace wyx
