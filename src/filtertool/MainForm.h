#pragma once
// The filter editor's main window: the filter files of one folder as a tree of files, sets and
// filters, the File, Set and Filter pages, and the commands of its tool bar.

#include <QMainWindow>
#include <functional>
#include <memory>
#include <string>

#include "filter/FilterPage.h"
#include "filter/WYXFilterFile.h"

class QTreeWidgetItem;

namespace Ui {
class MainForm;
}

namespace wyx {

class TFrameFilter;

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    enum TNodeKind { nkFile = 0, nkSet = 1, nkFilter = 2 };

    // folder ends with "/"; empty for the program folder.
    explicit TMainForm(const std::string& folder = {}, QWidget* parent = nullptr);
    ~TMainForm() override;

    // Picks the folder for "Open dir": true with the chosen folder, false when cancelled.
    // Defaults to the platform's folder dialog.
    std::function<bool(std::string& folder)> ChooseFolder;

    const std::string& Folder() const { return folder_; }
    TWYXFilterFileCollection& FilterFiles() { return files_; }
    TWYXFilterFile* CurrentFile() const { return currentFile_; }
    TWYXFilterSet* CurrentSet() const { return currentSet_; }
    TWYXFilter* CurrentFilter() const { return currentFilter_; }
    QTreeWidgetItem* CurrentNode() const { return currentNode_; }
    bool FilterPageModified() const { return filterPageModified_; }
    TFrameFilter* FrameFilter() const { return frame_; }

    void OpenFolder(const std::string& folder);
    void RebuildTree();
    std::string NodePathKey(QTreeWidgetItem* node) const;

    // The tool-bar commands and the double-click on a tree node. Errors of the page fields are
    // shown and end the command.
    void ShowTreeNode();
    void OpenDir();
    void NewFile();
    void SaveAll();
    void SaveCurrent();
    void CopyTo();
    void Add();
    void Remove();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void ClearAll();
    void UpdateCaption();
    void ShowFilterCaption(const std::string& caption);
    void SetModified(bool value);
    void ShowPage(int kind);
    void RenameCurrentNode(const void* object, const QString& text);
    void SelectParentAndRebuild(QTreeWidgetItem* node);
    void ApplyPages();
    // False when the user chose to keep unsaved edits.
    bool MayDiscardEdits();
    void Guarded(const std::function<void()>& command);

    void ShowFilter(TWYXFilter* filter);
    void ApplyFilter(TWYXFilter* filter);
    // Throws what applying the Filter page would throw, changing nothing.
    void CheckFilterPage() const;
    TFilterPageFields FilterPageFields() const;
    void ShowSet(TWYXFilterSet* set);
    void ApplySet(TWYXFilterSet* set);
    void ShowFile(TWYXFilterFile* file);
    void ApplyFile(TWYXFilterFile* file);
    void GenericFilterFormChange(QObject* sender);
    void EndCharCountChange();

    QTreeWidgetItem* AddNode(QTreeWidgetItem* parent, const std::string& text, int kind, void* object);
    static int Kind(QTreeWidgetItem* node);
    static void* Object(QTreeWidgetItem* node);
    TWYXFilterFile* FileOfSet(const TWYXFilterSet* set) const;

    std::unique_ptr<Ui::MainForm> ui_;
    TFrameFilter* frame_ = nullptr;
    std::string folder_;
    TWYXFilterFileCollection files_;
    TWYXFilterFile* currentFile_ = nullptr;
    TWYXFilterSet* currentSet_ = nullptr;
    TWYXFilter* currentFilter_ = nullptr;
    QTreeWidgetItem* currentNode_ = nullptr;
    bool filterPageModified_ = false;
    bool updating_ = false;
    bool shown_ = false;
    std::string keyCurrent_, keySelected_, keyTop_;
    QTreeWidgetItem* matchCurrent_ = nullptr;
    QTreeWidgetItem* matchSelected_ = nullptr;
    QTreeWidgetItem* matchTop_ = nullptr;
};

}  // namespace wyx
