// The filter editor's main window.

#include "filtertool/MainForm.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTreeWidget>
#include <exception>
#include <unistd.h>

#include "filtertool/FrameFilter.h"
#include "foundation/Dialogs.h"
#include "foundation/Paths.h"
#include "foundation/VersionInfo.h"
#include "platform/Convert.h"
#include "ui_MainForm.h"
#include "ui_common/QtText.h"
#include "ui_common/WheelGuard.h"

namespace wyx {

namespace {

// Edits the filter files of one folder. OpenFolder loads them into files_, and RebuildTree mirrors
// them as file, set and filter nodes that carry a kind and a raw pointer into the model.
// Double-clicking a node makes ShowTreeNode write the pages back to the current objects and then
// load the new ones. Since page edits reach the model only through the Apply methods, commands
// that save or reload call ApplyPages first. The current pointers must be dropped before the
// objects or nodes behind them go, and updating_ silences the change handlers while code fills the
// fields.
constexpr int kKindRole = Qt::UserRole;
// Holds the model object's address as a quintptr. The node does not own it, so it is valid only
// while files_ keeps the object.
constexpr int kObjectRole = Qt::UserRole + 1;

// Ends a folder in exactly one slash: "/a//" becomes "/a/" and "/" stays as it is. An empty string
// would become "/", so both callers test for empty first.
std::string WithOneSlash(std::string folder)
{
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (folder != "/")
        folder += '/';
    return folder;
}

}  // namespace

// Builds the widgets and connections but loads no files; the first showEvent does that with
// folder_.
TMainForm::TMainForm(const std::string& folder, QWidget* parent)
    : QMainWindow(parent), ui_(std::make_unique<Ui::MainForm>())
{
    InstallWheelGuard();
    ui_->setupUi(this);
    folder_ = folder.empty() ? GetExeDirectory() : WithOneSlash(folder);

    frame_ = new TFrameFilter(ui_->GroupBoxFrame);
    frame_->setObjectName(QStringLiteral("FrameFilter1"));
    ui_->LayoutFrame->addWidget(frame_);
    frame_->SetVisibleSize(20);

    for (const TFilterPageFlag& flag : kFilterPageFlags) {
        auto* item = new QListWidgetItem(QString::fromLatin1(flag.caption), ui_->CheckListBoxFlags);
        // Leaving out Qt::ItemIsSelectable lets a flag be ticked but not selected as a row.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        // Qt draws a check box only for an item with a check state. Setting it before itemChanged
        // is connected keeps this from counting as an edit.
        item->setCheckState(Qt::Unchecked);
    }
    ui_->CheckListBoxFlags->setWrapping(true);
    // The user never switches pages directly; ShowPage picks the one that fits the node's kind.
    ui_->PageControl1->tabBar()->hide();
    ui_->PageControl1->setCurrentWidget(ui_->TabSheetNone);
    ui_->LabelSetTooManyFiltersWarning->hide();
    ui_->LabelAddressWarning->hide();
    ui_->Splitter1->setStretchFactor(1, 1);
    ui_->Splitter1->setSizes({260, 740});

    // A replaceable hook: it returns false on cancel and then leaves the passed folder untouched,
    // which OpenDir relies on.
    ChooseFolder = [this](std::string& chosen) {
        const QString dir = QFileDialog::getExistingDirectory(this, QString(), ToQString(chosen));
        if (dir.isEmpty())
            return false;
        chosen = FromQString(dir);
        return true;
    };

    connect(ui_->TreeView1, &QTreeWidget::itemDoubleClicked, this, [this] { ShowTreeNode(); });
    // Undoes every collapse at once, so the tree stays fully open.
    connect(ui_->TreeView1, &QTreeWidget::itemCollapsed, this,
            [](QTreeWidgetItem* item) { item->setExpanded(true); });
    connect(ui_->ToolButton1, &QToolButton::clicked, this, [this] { OpenDir(); });
    connect(ui_->ButtonNewFile, &QToolButton::clicked, this, [this] { NewFile(); });
    connect(ui_->ToolButtonSaveAll, &QToolButton::clicked, this, [this] { SaveAll(); });
    connect(ui_->ToolButtonSaveCurrent, &QToolButton::clicked, this, [this] { SaveCurrent(); });
    connect(ui_->ButtonSaveTo, &QToolButton::clicked, this, [this] { CopyTo(); });
    connect(ui_->ToolButtonAdd, &QToolButton::clicked, this, [this] { Add(); });
    connect(ui_->ToolButtonRemove, &QToolButton::clicked, this, [this] { Remove(); });

    // LabeledEditEndCharCount is left out on purpose: its own handler has to update two other
    // fields before marking the page modified.
    for (QLineEdit* edit : {ui_->LabeledEditID, ui_->LabeledEditName, ui_->LabeledEditMaxLen,
                            ui_->LabeledEditLengthOffset, ui_->LabeledEditEndchars,
                            ui_->LabeledEditDiscardFromStart, ui_->LabeledEditExtension,
                            ui_->LabeledEditSendTo, ui_->LabeledEditDiscard})
        connect(edit, &QLineEdit::textChanged, this, [this, edit] { GenericFilterFormChange(edit); });
    connect(ui_->CheckListBoxFlags, &QListWidget::itemChanged, this,
            [this] { GenericFilterFormChange(ui_->CheckListBoxFlags); });
    connect(ui_->LabeledEditEndCharCount, &QLineEdit::textChanged, this, [this] { EndCharCountChange(); });
    // The spin box only writes the text field, whose handler does the rest. The updating_ test
    // stops the way back: when "02" is typed, the handler sets the spin box to 2, and the text is
    // not rewritten to "2" under the cursor.
    connect(ui_->UpDown1, &QSpinBox::valueChanged, this, [this](int value) {
        if (!updating_)
            ui_->LabeledEditEndCharCount->setText(QString::number(value));
    });
    // Only the tree text follows the typing; the set's own name changes later, in ApplySet.
    connect(ui_->EditSetName, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!updating_)
            RenameCurrentNode(currentSet_, text);
    });
    connect(ui_->EditFileName, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!updating_)
            RenameCurrentNode(currentFile_, text);
    });
    UpdateCaption();
}

TMainForm::~TMainForm()
{
    // ClearAll uses the tree widget, so it has to run here, while ui_ and the child widgets still
    // exist.
    ClearAll();
}

void TMainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Qt sends a show event each time the window reappears, and loading again then would throw
    // away edits in memory.
    if (shown_)
        return;
    shown_ = true;
    UpdateCaption();
    OpenFolder(folder_);
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    if (files_.IsModified() && !ConfirmYesNo("There are unsaved changes, do you really wish to exit?")) {
        event->ignore();
        return;
    }
    event->accept();
}

// Runs a command and turns a std::exception into an error box, since exceptions must not escape
// into Qt's event loop. Nothing is rolled back: steps done before the throw stay done.
void TMainForm::Guarded(const std::function<void()>& command)
{
    try {
        command();
    } catch (const std::exception& e) {
        ShowErrorBox(e.what());
    }
}

// Pointers go first, then the nodes, then the model, so that at no point does something reachable
// refer to a deleted object.
void TMainForm::ClearAll()
{
    currentFilter_ = nullptr;
    currentSet_ = nullptr;
    currentFile_ = nullptr;
    currentNode_ = nullptr;
    matchCurrent_ = matchSelected_ = matchTop_ = nullptr;
    ui_->TreeView1->clear();
    files_.Clear();
}

// Replaces the whole model and drops whatever edits it held, so callers that must keep them have
// to save or ask beforehand.
void TMainForm::OpenFolder(const std::string& folder)
{
    ClearAll();
    folder_ = folder;
    files_.LoadFromFolder(folder_);
    // The tree is already empty here, so the keys RebuildTree takes are empty and no earlier
    // selection comes back.
    RebuildTree();
    UpdateCaption();
    ui_->LabelPath->setText(ToQString(folder_));
    ShowTreeNode();
}

// Gives -1 for no node, the same value Remove passes to ShowPage to get the empty page.
int TMainForm::Kind(QTreeWidgetItem* node)
{
    return node ? node->data(0, kKindRole).toInt() : -1;
}

// The caller must cast to the type that belongs to the node's kind; nothing checks the pointer's
// type.
void* TMainForm::Object(QTreeWidgetItem* node)
{
    return node ? reinterpret_cast<void*>(node->data(0, kObjectRole).value<quintptr>()) : nullptr;
}

// A null parent makes a top-level node. The object has to match the kind, because Object's callers
// cast by kind alone.
QTreeWidgetItem* TMainForm::AddNode(QTreeWidgetItem* parent, const std::string& text, int kind,
                                    void* object)
{
    auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(ui_->TreeView1);
    node->setText(0, ToQString(text));
    node->setData(0, kKindRole, kind);
    node->setData(0, kObjectRole, QVariant::fromValue(reinterpret_cast<quintptr>(object)));
    return node;
}

// Names a node by text and position from the root down, so it can be found again after a rebuild.
// A filter "F" at index 2 of set "S" at index 1 in the first file "a.xml" gives "a.xml0:S1:F2:". A
// null node gives an empty key, which matches no real node.
std::string TMainForm::NodePathKey(QTreeWidgetItem* node) const
{
    std::string key;
    for (; node; node = node->parent()) {
        std::string text = FromQString(node->text(0));
        // Drops the first " *" so that a modified mark appearing or vanishing does not change the
        // key. A text that starts with it is left alone.
        const size_t mark = text.find(" *");
        if (mark != std::string::npos && mark > 0)
            text.erase(mark, 2);
        // The index tells siblings with equal names apart.
        const int index = node->parent() ? node->parent()->indexOfChild(node)
                                         : ui_->TreeView1->indexOfTopLevelItem(node);
        key = text + std::to_string(index) + ":" + key;
    }
    return key;
}

// Recreates all nodes from files_ while keeping the current node, the selection and the scroll
// position. The keys must be taken before clear(), which deletes the nodes they are read from.
void TMainForm::RebuildTree()
{
    QTreeWidget* tree = ui_->TreeView1;
    keyCurrent_ = NodePathKey(currentNode_);
    QList<QTreeWidgetItem*> selected = tree->selectedItems();
    keySelected_ = NodePathKey(selected.value(0));
    // The item at this viewport point is the topmost visible row, or null for an empty tree.
    keyTop_ = NodePathKey(tree->itemAt(2, 2));
    matchCurrent_ = matchSelected_ = matchTop_ = nullptr;

    // Nulled before clear() so it never points to a deleted node; the match found below replaces
    // it at the end.
    currentNode_ = nullptr;
    tree->clear();
    // Works while the tree is still growing, because nodes are only appended and each index is
    // already final.
    const auto match = [this](QTreeWidgetItem* node) {
        const std::string key = NodePathKey(node);
        if (key == keyCurrent_)
            matchCurrent_ = node;
        if (key == keySelected_)
            matchSelected_ = node;
        if (key == keyTop_)
            matchTop_ = node;
    };
    for (int f = 0; f < files_.GetCount(); ++f) {
        TWYXFilterFile* file = files_.GetFile(f);
        QTreeWidgetItem* fileNode = AddNode(nullptr, file->GetDisplayName(), nkFile, file);
        for (int s = 0; s < file->GetCount(); ++s) {
            TWYXFilterSet* set = file->GetFilterSet(s);
            if (!set)
                continue;
            QTreeWidgetItem* setNode = AddNode(fileNode, set->Name, nkSet, set);
            for (int i = 0; i < set->GetCount(); ++i) {
                TWYXFilter* filter = set->GetFilter(i);
                match(AddNode(setNode, filter->GetName(), nkFilter, filter));
            }
            setNode->setExpanded(true);
            match(setNode);
        }
        fileNode->setExpanded(true);
        match(fileNode);
    }
    if (matchSelected_) {
        tree->setCurrentItem(matchSelected_);
        matchSelected_->setSelected(true);
    }
    // Falls back from the old top row to the selected node's parent, then to the first file. A
    // selected file has no parent, and an empty tree ends with null and no scrolling.
    QTreeWidgetItem* top = matchTop_;
    if (!top && matchSelected_)
        top = matchSelected_->parent();
    if (!top)
        top = tree->topLevelItem(0);
    if (top)
        tree->scrollToItem(top, QAbstractItemView::PositionAtTop);
    // Null when the key was not found again, for example because the node was removed; ApplyFile
    // and RenameCurrentNode then do nothing.
    currentNode_ = matchCurrent_;
}

// Copies the pages into the model, skipping each null current object. If the filter page is
// refused with an exception, the set and file pages are not written either.
void TMainForm::ApplyPages()
{
    ApplyFilter(currentFilter_);
    ApplySet(currentSet_);
    ApplyFile(currentFile_);
}

void TMainForm::ShowTreeNode()
{
    Guarded([this] {
        // Must come before the current pointers move on, or the old page's values would land in
        // the newly chosen objects. If it throws, the old page stays up with the user's input.
        ApplyPages();
        QTreeWidgetItem* node = ui_->TreeView1->selectedItems().value(0);
        if (!node)
            return;
        currentNode_ = node;
        const int kind = Kind(node);
        switch (kind) {
        case nkFile:
            // currentFilter_ and currentSet_ are kept here, so they can belong to other branches
            // of the tree than the node on show. Remove has to allow for that.
            currentFile_ = static_cast<TWYXFilterFile*>(Object(node));
            ShowFile(currentFile_);
            ui_->ToolButtonAdd->setText(QStringLiteral("Add Filterset"));
            ui_->ToolButtonRemove->setText(QStringLiteral("Remove File"));
            break;
        case nkSet:
            currentSet_ = static_cast<TWYXFilterSet*>(Object(node));
            ShowSet(currentSet_);
            currentFile_ = static_cast<TWYXFilterFile*>(Object(node->parent()));
            ShowFile(currentFile_);
            ui_->ToolButtonAdd->setText(QStringLiteral("Add Filter"));
            ui_->ToolButtonRemove->setText(QStringLiteral("Remove Filterset"));
            break;
        case nkFilter:
            // A filter node always sits two levels below its file, so its parents supply the set
            // and file, and all three pages are filled.
            currentFilter_ = static_cast<TWYXFilter*>(Object(node));
            ShowFilter(currentFilter_);
            currentSet_ = static_cast<TWYXFilterSet*>(Object(node->parent()));
            ShowSet(currentSet_);
            currentFile_ = static_cast<TWYXFilterFile*>(Object(node->parent()->parent()));
            ShowFile(currentFile_);
            ui_->ToolButtonAdd->setText(QStringLiteral("Add Filter"));
            ui_->ToolButtonRemove->setText(QStringLiteral("Remove Filter"));
            break;
        default:
            break;
        }
        ShowPage(kind);
        ui_->LabelPath->setText(ToQString(folder_));
        UpdateCaption();
    });
}

void TMainForm::ShowPage(int kind)
{
    QWidget* page = kind == nkFile ? ui_->TabSheetFile
                    : kind == nkSet ? ui_->TabSheetSet
                    : kind == nkFilter ? ui_->TabSheetFilter
                                       : nullptr;
    if (!page) {
        ui_->PageControl1->setCurrentWidget(ui_->TabSheetNone);
        // With no page on show there must be no current node, or ApplyFile would still write the
        // file page to the model.
        currentNode_ = nullptr;
        return;
    }
    ui_->PageControl1->setCurrentWidget(page);
}

// Tracks only filter page edits not yet written to the filter; files_.IsModified() answers
// separately for the model.
void TMainForm::SetModified(bool value)
{
    filterPageModified_ = value;
    UpdateCaption();
}

void TMainForm::UpdateCaption()
{
    if (currentFilter_)
        ShowFilterCaption(currentFilter_->GetName() + (filterPageModified_ ? " *" : ""));
    std::string title = "ZORVA Filter Editor " + GetProgramVersionText();
    if (currentFile_)
        title += "[ " + currentFile_->GetDisplayName() + " ]";
    setWindowTitle(ToQString(title));
    QApplication::setApplicationName(ToQString(title));
}

void TMainForm::ShowFilterCaption(const std::string& caption)
{
    // A long name is shortened to the page's width; the hint holds it whole.
    const QString text = ToQString(caption);
    ui_->LabelFilterCaption->setText(text);
    ui_->LabelFilterCaption->setToolTip(text);
}

// Lets the tree follow the typing, but only if the current node stands for the edited object;
// otherwise typing would rename an unrelated node.
void TMainForm::RenameCurrentNode(const void* object, const QString& text)
{
    if (currentNode_ && currentNode_->text(0) != text && Object(currentNode_) == object)
        currentNode_->setText(0, text);
}

// For use after the node's object has left the model: the node's stored pointer must no longer be
// used, while its text and parent still serve. Selecting the parent first makes RebuildTree
// restore that selection, so removing a filter leaves its set selected.
void TMainForm::SelectParentAndRebuild(QTreeWidgetItem* node)
{
    if (node && node->parent()) {
        ui_->TreeView1->clearSelection();
        ui_->TreeView1->setCurrentItem(node->parent());
        node->parent()->setSelected(true);
    }
    RebuildTree();
}

bool TMainForm::MayDiscardEdits()
{
    // Without this, text still sitting in the pages would be missed by IsModified() and lost
    // without a question.
    ApplyPages();
    if (!files_.IsModified())
        return true;
    return ConfirmYesNo("There are unsaved changes, do you really wish to discard them?");
}

// ---- commands

void TMainForm::OpenDir()
{
    Guarded([this] {
        if (!MayDiscardEdits())
            return;
        std::string chosen = folder_;
        // Cancelling leaves folder_ as it was, and the same folder is then read again from disk.
        if (ChooseFolder && ChooseFolder(chosen) && !chosen.empty())
            folder_ = WithOneSlash(chosen);
        UpdateCaption();
        OpenFolder(folder_);
    });
}

void TMainForm::NewFile()
{
    Guarded([this] {
        if (!MayDiscardEdits())
            return;
        CreateNewFilterFile(folder_);
        // The folder is loaded afresh so that the new file enters the tree the same way as the
        // others.
        OpenFolder(folder_);
    });
}

void TMainForm::SaveAll()
{
    Guarded([this] {
        ApplyPages();
        // One failed save does not stop the loop, so the remaining modified files are still
        // written.
        bool ok = true;
        for (int i = 0; i < files_.GetCount(); ++i)
            if (files_.GetFile(i)->IsModified() && !files_.GetFile(i)->Save())
                ok = false;
        // After a failed save the model keeps the edits that could not be written.
        if (ok)
            OpenFolder(folder_);
        else
            RebuildTree();
        UpdateCaption();
    });
}

void TMainForm::SaveCurrent()
{
    Guarded([this] {
        ApplyPages();
        if (currentFile_)
            currentFile_->Save();
        // Rebuilds from memory instead of calling OpenFolder, because the other files may hold
        // unsaved edits.
        RebuildTree();
        UpdateCaption();
    });
}

// Searches by address, not by name, since set names may repeat. Gives null if no file holds the
// set.
TWYXFilterFile* TMainForm::FileOfSet(const TWYXFilterSet* set) const
{
    for (int f = 0; f < files_.GetCount(); ++f)
        for (int s = 0; s < files_.GetFile(f)->GetCount(); ++s)
            if (files_.GetFile(f)->GetFilterSet(s) == set)
                return files_.GetFile(f);
    return nullptr;
}

void TMainForm::CopyTo()
{
    // The source is the node whose page is open, the target the node selected in the tree. A
    // filter is copied from the page's fields as they stand, a set from its object in the model.
    Guarded([this] {
        QTreeWidgetItem* target = ui_->TreeView1->selectedItems().value(0);
        QTreeWidgetItem* source = currentNode_;
        if (!target || !source) {
            RebuildTree();
            return;
        }
        const int sourceKind = Kind(source);
        if (sourceKind == nkFile)
            return;
        // A Filter page that would be refused adds nothing.
        if (sourceKind == nkFilter)
            CheckFilterPage();
        // Null means the source is a filter page; the branches below rely on that.
        auto* sourceSet = sourceKind == nkSet ? static_cast<TWYXFilterSet*>(Object(source)) : nullptr;
        TWYXFilter* newFilter = nullptr;
        TWYXFilterSet* newSet = nullptr;
        switch (Kind(target)) {
        case nkFile: {
            auto* file = static_cast<TWYXFilterFile*>(Object(target));
            newSet = file->AddFilterSet(std::make_unique<TWYXFilterSet>());
            if (sourceSet) {
                // Only a newly made set gets the source's name here; the branch for an existing
                // set calls Assign alone.
                newSet->Name = sourceSet->Name;
                newSet->Assign(sourceSet);
            } else {
                newFilter = newSet->AddFilter(std::make_unique<TWYXFilter>());
                ApplyFilter(newFilter);
            }
            break;
        }
        case nkSet: {
            auto* set = static_cast<TWYXFilterSet*>(Object(target));
            if (sourceSet) {
                // Copying a set onto itself is skipped, but it still becomes the current set
                // below.
                if (set != sourceSet)
                    set->Assign(sourceSet);
                newSet = set;
            } else {
                newFilter = set->AddFilter(std::make_unique<TWYXFilter>());
                ApplyFilter(newFilter);
            }
            break;
        }
        case nkFilter:
            // A set page has nothing to write into a single filter.
            if (!sourceSet) {
                newFilter = static_cast<TWYXFilter*>(Object(target));
                ApplyFilter(newFilter);
            }
            break;
        default:
            break;
        }
        if (newFilter) {
            currentFilter_ = newFilter;
            // The new filter pointer sits in one set only, so this scan finds the set and file
            // that own it, whichever kind of target was used.
            for (int f = 0; f < files_.GetCount(); ++f)
                for (int s = 0; s < files_.GetFile(f)->GetCount(); ++s) {
                    TWYXFilterSet* set = files_.GetFile(f)->GetFilterSet(s);
                    for (int i = 0; i < set->GetCount(); ++i)
                        if (set->GetFilter(i) == newFilter) {
                            currentSet_ = set;
                            currentFile_ = files_.GetFile(f);
                        }
                }
        } else if (newSet) {
            // Cleared so that the next ApplyPages does not write the filter page into a filter
            // after a set was copied.
            currentFilter_ = nullptr;
            currentSet_ = newSet;
            currentFile_ = FileOfSet(newSet);
        }
        RebuildTree();
        UpdateCaption();
    });
}

void TMainForm::Add()
{
    // Appends the new node directly instead of rebuilding. The selection and the open page stay,
    // and the new object is shown only once it is double-clicked.
    QTreeWidgetItem* node = ui_->TreeView1->selectedItems().value(0);
    if (!node)
        return;
    switch (Kind(node)) {
    case nkFile: {
        auto* file = static_cast<TWYXFilterFile*>(Object(node));
        TWYXFilterSet* set = file->AddFilterSet(std::make_unique<TWYXFilterSet>());
        AddNode(node, set->Name, nkSet, set);
        break;
    }
    case nkSet: {
        auto* set = static_cast<TWYXFilterSet*>(Object(node));
        TWYXFilter* filter = set->AddFilter(std::make_unique<TWYXFilter>());
        AddNode(node, filter->GetName(), nkFilter, filter);
        node->setExpanded(true);
        break;
    }
    case nkFilter: {
        // A filter cannot hold others, so the new one joins the selected filter's own set as a
        // sibling.
        QTreeWidgetItem* setNode = node->parent();
        auto* set = static_cast<TWYXFilterSet*>(Object(setNode));
        TWYXFilter* filter = set->AddFilter(std::make_unique<TWYXFilter>());
        AddNode(setNode, filter->GetName(), nkFilter, filter);
        break;
    }
    default:
        break;
    }
}

void TMainForm::Remove()
{
    QTreeWidgetItem* node = ui_->TreeView1->selectedItems().value(0);
    if (!node)
        return;
    switch (Kind(node)) {
    case nkFile: {
        auto* file = static_cast<TWYXFilterFile*>(Object(node));
        if (!ConfirmOkCancel("Really delete file " + file->Path + " ?"))
            return;
        // OpenFolder clears the pointers itself but leaves the page showing, so a page of the
        // deleted file has to be closed here.
        if (file == currentFile_) {
            currentFilter_ = nullptr;
            currentSet_ = nullptr;
            currentFile_ = nullptr;
            ShowPage(-1);
        }
        ::unlink(file->Path.c_str());
        OpenFolder(folder_);
        break;
    }
    case nkSet: {
        auto* set = static_cast<TWYXFilterSet*>(Object(node));
        if (!ConfirmOkCancel("Really remove the filter set " + set->Name + " ?"))
            return;
        // Read from the parent node now, because the rebuild below deletes every node.
        auto* file = static_cast<TWYXFilterFile*>(Object(node->parent()));
        // The filter page can belong to this set even when another set is current: show a filter
        // of set A, then open set B, and currentFilter_ still lies in A. Removing A must then drop
        // it, or the next ApplyPages would write to a filter that is gone.
        bool holdsCurrentFilter = false;
        for (int i = 0; i < set->GetCount(); ++i)
            holdsCurrentFilter = holdsCurrentFilter || set->GetFilter(i) == currentFilter_;
        if (set == currentSet_) {
            currentSet_ = nullptr;
            currentFilter_ = nullptr;
            ShowPage(-1);
        } else if (holdsCurrentFilter) {
            currentFilter_ = nullptr;
        } else if (!currentFile_) {
            currentFile_ = file;
        }
        // Taken out of the model before the rebuild, otherwise the set would reappear in the tree.
        file->RemoveFilterSet(set);
        SelectParentAndRebuild(node);
        break;
    }
    case nkFilter: {
        auto* filter = static_cast<TWYXFilter*>(Object(node));
        if (!ConfirmOkCancel("Really remove filter " + filter->GetName() + " ?"))
            return;
        auto* set = static_cast<TWYXFilterSet*>(Object(node->parent()));
        // Dropped before RemoveFilter so that no later ApplyPages reaches the removed filter.
        if (filter == currentFilter_) {
            currentFilter_ = nullptr;
            ShowPage(-1);
        } else if (!currentFile_) {
            currentFile_ = static_cast<TWYXFilterFile*>(Object(node->parent()->parent()));
        }
        set->RemoveFilter(filter);
        SelectParentAndRebuild(node);
        break;
    }
    default:
        break;
    }
    UpdateCaption();
}

// ---- pages

void TMainForm::ShowFilter(TWYXFilter* filter)
{
    if (!filter)
        return;
    const TFilterPageFields f = FilterToPageFields(*filter);
    // setText emits textChanged just as typing does. Without the flag, filling the page would mark
    // it modified and recompute the end characters halfway through.
    updating_ = true;
    ui_->LabeledEditName->setText(ToQString(f.Name));
    ui_->LabeledEditID->setText(ToQString(f.Id));
    ui_->LabeledEditLengthOffset->setText(ToQString(f.LengthOffset));
    ui_->LabeledEditMaxLen->setText(ToQString(f.MaxLen));
    ui_->LabeledEditSendTo->setText(ToQString(f.SendTo));
    ui_->LabeledEditDiscard->setText(ToQString(f.Discard));
    ui_->LabeledEditEndCharCount->setText(ToQString(f.EndCharCount));
    ui_->UpDown1->setValue(filter->GetEndCharCount());
    ui_->LabeledEditDiscardFromStart->setText(ToQString(f.DiscardFromStart));
    ui_->LabeledEditExtension->setText(ToQString(f.Extension));
    ui_->LabeledEditEndchars->setText(ToQString(f.Endchars));
    // Row i of the list is flag i, since the constructor adds the rows in the order of
    // kFilterPageFlags.
    for (int i = 0; i < kFilterPageFlagCount; ++i)
        ui_->CheckListBoxFlags->item(i)->setCheckState(f.Flags[static_cast<size_t>(i)] ? Qt::Checked : Qt::Unchecked);
    frame_->ShowFilter(*filter);
    updating_ = false;
    filterPageModified_ = false;
    ShowFilterCaption(filter->GetName());
}

void TMainForm::ApplyFilter(TWYXFilter* filter)
{
    if (!filter)
        return;
    // May throw on fields it refuses; the modified flag is cleared only afterwards, so a refused
    // page still counts as edited.
    ApplyPageFields(FilterPageFields(), frame_->Layout().Lines(), frame_->GetVisibleSize(), *filter);
    filterPageModified_ = false;
}

// Tries the page on a throwaway filter, so that a refusal throws before CopyTo has added anything.
void TMainForm::CheckFilterPage() const
{
    TWYXFilter scratch;
    ApplyPageFields(FilterPageFields(), frame_->Layout().Lines(), frame_->GetVisibleSize(), scratch);
}

// The counterpart of ShowFilter: a field added to the page has to appear in both, or it is shown
// but never stored.
TFilterPageFields TMainForm::FilterPageFields() const
{
    TFilterPageFields f;
    f.Name = FromQString(ui_->LabeledEditName->text());
    f.Id = FromQString(ui_->LabeledEditID->text());
    f.LengthOffset = FromQString(ui_->LabeledEditLengthOffset->text());
    f.MaxLen = FromQString(ui_->LabeledEditMaxLen->text());
    f.Discard = FromQString(ui_->LabeledEditDiscard->text());
    f.SendTo = FromQString(ui_->LabeledEditSendTo->text());
    f.DiscardFromStart = FromQString(ui_->LabeledEditDiscardFromStart->text());
    f.Extension = FromQString(ui_->LabeledEditExtension->text());
    f.EndCharCount = FromQString(ui_->LabeledEditEndCharCount->text());
    f.Endchars = FromQString(ui_->LabeledEditEndchars->text());
    for (int i = 0; i < kFilterPageFlagCount; ++i)
        f.Flags[static_cast<size_t>(i)] = ui_->CheckListBoxFlags->item(i)->checkState() == Qt::Checked;
    return f;
}

void TMainForm::GenericFilterFormChange(QObject* sender)
{
    if (updating_)
        return;
    SetModified(true);
    if (sender == ui_->LabeledEditName)
        RenameCurrentNode(currentFilter_, ui_->LabeledEditName->text());
}

// Keeps the count text, the spin box and the end characters in step. Only 0 to 4 is accepted; "7",
// an empty text or letters (read as -1) leave the other two fields alone.
void TMainForm::EndCharCountChange()
{
    if (updating_)
        return;
    const int count = StrToIntDef(FromQString(ui_->LabeledEditEndCharCount->text()), -1);
    if (count < 0 || count > 4 || !currentFilter_)
        return;
    updating_ = true;
    ui_->UpDown1->setValue(count);
    // Built from the current filter and the new count, so text typed into this field but not yet
    // applied is replaced.
    ui_->LabeledEditEndchars->setText(ToQString(EndCharsText(*currentFilter_, count)));
    updating_ = false;
    SetModified(true);
}

void TMainForm::ShowSet(TWYXFilterSet* set)
{
    if (!set)
        return;
    updating_ = true;
    ui_->EditSetName->setText(ToQString(set->Name));
    updating_ = false;
    ui_->LabelSetFilterCount->setText(QString::number(set->GetCount()));
    // The warning starts at six filters; a set of five does not show it.
    ui_->LabelSetTooManyFiltersWarning->setVisible(set->GetCount() > 5);
    ui_->LabelAddressLength->setText(QString::number(set->GetAddressLength()));
    ui_->LabelAddressWarning->setVisible(!set->HaveSameAddressLength());
    (set->Entry == wfeText          ? ui_->RadioButtonEntryText
     : set->Entry == wfeHexadecimal ? ui_->RadioButtonEntryHexadecimal
                                    : ui_->RadioButtonEntryDecimal)
        ->setChecked(true);
    (set->Format == wffAsciiHex ? ui_->RadioButtonFormatAsciiHex : ui_->RadioButtonFormatByte)
        ->setChecked(true);
}

// Reverses ShowSet. If no button of a group is checked, the result is byte format or decimal
// entry.
void TMainForm::ApplySet(TWYXFilterSet* set)
{
    if (!set)
        return;
    set->Name = FromQString(ui_->EditSetName->text());
    set->Format = ui_->RadioButtonFormatAsciiHex->isChecked() ? wffAsciiHex : wffByte;
    set->Entry = ui_->RadioButtonEntryHexadecimal->isChecked() ? wfeHexadecimal
                 : ui_->RadioButtonEntryText->isChecked()      ? wfeText
                                                               : wfeDecimal;
}

void TMainForm::ShowFile(TWYXFilterFile* file)
{
    if (!file)
        return;
    updating_ = true;
    ui_->EditFileName->setText(ToQString(file->GetFileName()));
    ui_->EditComment->setText(ToQString(file->Comment));
    updating_ = false;
    int filters = 0;
    // A null set counts as no filters, in line with RebuildTree, which skips such sets.
    for (int s = 0; s < file->GetCount(); ++s)
        filters += file->GetFilterSet(s) ? file->GetFilterSet(s)->GetCount() : 0;
    ui_->LabelFileSetCount->setText(QString::number(file->GetCount()));
    ui_->LabelFileFilterCount->setText(QString::number(filters));
}

void TMainForm::ApplyFile(TWYXFilterFile* file)
{
    // After ShowPage has cleared currentNode_, the file page no longer counts as valid input and
    // is not written back.
    if (!file || !currentNode_)
        return;
    std::string name = FromQString(ui_->EditFileName->text());
    // Forces the extension the files must have: "a" and "a.txt" both become "a.xml". The corrected
    // name is written back under updating_, so it is not taken for typing.
    if (GetExtensionWithoutDot(name) != "xml") {
        name = RemoveExtension(name) + ".xml";
        updating_ = true;
        ui_->EditFileName->setText(ToQString(name));
        updating_ = false;
    }
    if (!file->Rename(name)) {
        // The name is taken or cannot be given: the page shows the name the file keeps.
        updating_ = true;
        ui_->EditFileName->setText(ToQString(file->GetFileName()));
        updating_ = false;
    }
    file->Comment = FromQString(ui_->EditComment->text());
}

}  // namespace wyx
