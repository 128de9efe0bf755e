// The filter editor's window driven offscreen on real filter files in a temporary folder.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "../filter/TestSupport.h"
#include "QtEventSupport.h"
#include "Screenshots.h"
#include "WheelSupport.h"
#include "filter/WYXFilterFile.h"
#include "filtertool/FrameFilter.h"
#include "filtertool/MainForm.h"
#include "foundation/Dialogs.h"
#include "foundation/ScriptedDialogs.h"
#include "platform/MemoryStream.h"
#include "ui_common/ElidedLabel.h"

using namespace wyx;
using wyx::test::TempFolder;
using wyx::test::WaitUntil;

// GoogleTest finds PrintTo through the namespace of the argument type, so it has to stand where
// QString is declared. The macros open that namespace if Qt was built with one. Failed comparisons
// then show readable text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

// QApplication keeps references to argc and argv, so they are static and live as long as it does.
// The application is created on the first call, shared by the tests and never deleted, which keeps
// it out of the destruction of static objects.
QApplication& App()
{
    static int argc = 1;
    static char name[] = "filtertool_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// A failed read is reported but does not end the test; the caller then goes on with whatever the
// string holds.
std::string Read(const std::string& path)
{
    std::string bytes;
    EXPECT_TRUE(ReadFileBytes(path, bytes)) << path;
    return bytes;
}

std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // The order of a directory iterator is unspecified, so the names are sorted to make
    // comparisons with a fixed list possible. Subfolders are listed too.
    std::sort(names.begin(), names.end());
    return names;
}

class FilterEditor : public ::testing::Test {
protected:
    // The application has to exist before the first widget is built. The window gets the temporary
    // folder as its filter folder, so each test starts on an empty one.
    void SetUp() override
    {
        App();
        form_ = std::make_unique<TMainForm>(dir_.Path());
        form_->resize(1100, 820);
        form_->show();
    }
    void TearDown() override
    {
        // Nothing is left to ask about when the window goes.
        form_.reset();
    }

    // A wrong name is reported and null is still returned. Helpers such as Click use the result at
    // once, so a widget that is renamed in the form has to be renamed here as well.
    template <typename T>
    T* Find(const char* name) const
    {
        T* w = form_->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // The handler has finished when this returns, so a test can check the result on the next line.
    // A dialog the handler will show needs its answer queued before the click.
    void Click(const char* button) { Find<QAbstractButton>(button)->click(); }
    void SetText(const char* edit, const char* text) { Find<QLineEdit>(edit)->setText(QString::fromLatin1(text)); }
    // Line edits are tried first and without an expectation, since not finding one is normal for a
    // label. A name that fits neither is reported by Find.
    QString Text(const char* widget) const
    {
        if (auto* edit = form_->findChild<QLineEdit*>(QString::fromLatin1(widget)))
            return edit->text();
        return Find<QLabel>(widget)->text();
    }
    QTreeWidget* Tree() const { return Find<QTreeWidget>("TreeView1"); }
    // Lists the nodes from top to bottom, parents before children, with two spaces per level. One
    // list comparison thus checks order, nesting and the " *" mark together.
    QStringList TreeTexts() const
    {
        QStringList texts;
        // The lambda calls itself, so it needs a named std::function that it can capture by
        // reference.
        std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item, int depth) {
            texts << QString(depth * 2, QLatin1Char(' ')) + item->text(0);
            for (int i = 0; i < item->childCount(); ++i)
                walk(item->child(i), depth + 1);
        };
        for (int i = 0; i < Tree()->topLevelItemCount(); ++i)
            walk(Tree()->topLevelItem(i), 0);
        return texts;
    }
    void Select(QTreeWidgetItem* item)
    {
        // A fatal assertion leaves just this function, not the test that called it.
        ASSERT_NE(item, nullptr);
        Tree()->clearSelection();
        Tree()->setCurrentItem(item);
        item->setSelected(true);
    }
    // Selects the node and double-clicks it, as the tree reports it.
    void Open(QTreeWidgetItem* item)
    {
        // Tests also use Open to commit an edit: the double-click handler writes the page shown so
        // far into the model before it turns to the new node, and stays where it is if that fails.
        Select(item);
        emit Tree()->itemDoubleClicked(item, 0);
    }
    // An index left at -1 stops the descent, so Node(0) is a file, Node(0, 0) a set and Node(0, 0,
    // 0) a filter. A missing node gives null. Look nodes up again after a command, since a reload
    // builds new ones.
    QTreeWidgetItem* Node(int file, int set = -1, int filter = -1) const
    {
        QTreeWidgetItem* item = Tree()->topLevelItem(file);
        if (item && set >= 0)
            item = item->child(set);
        if (item && filter >= 0)
            item = item->child(filter);
        return item;
    }
    // The sheet "TabSheetNone" stands for no page and is reported as null.
    QWidget* Page() const
    {
        QWidget* page = Find<QTabWidget>("PageControl1")->currentWidget();
        return page && page->objectName() != "TabSheetNone" ? page : nullptr;
    }
    // A pointer gesture on a block of the frame editor, at a point of the cell area.
    void Mouse(QWidget* block, QEvent::Type type, QPoint inPanel)
    {
        // The block expects its own coordinates and may have moved since the last event, so the
        // point is converted from panel to screen to block each time. A fixed local point would
        // drift along with the block during a drag.
        QWidget* panel = form_->FrameFilter()->Panel();
        const QPoint global = panel->mapToGlobal(inPanel);
        const QPoint local = block->mapFromGlobal(global);
        QMouseEvent event(type, QPointF(local), QPointF(global), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(block, &event);
    }
    void Drag(const char* blockName, QPoint to)
    {
        QWidget* block = form_->FrameFilter()->findChild<QWidget*>(QString::fromLatin1(blockName));
        ASSERT_NE(block, nullptr) << blockName;
        // The block is gripped at its centre, and Mouse takes both this point and the target as
        // points of the panel.
        const QPoint from = block->geometry().center();
        Mouse(block, QEvent::MouseButtonPress, from);
        Mouse(block, QEvent::MouseMove, to);
        Mouse(block, QEvent::MouseButtonRelease, to);
    }
    // A new file holding one set with one filter, the filter's page shown.
    void NewFileWithFilter()
    {
        // One Add button serves both steps: with a file selected it adds a set, with a set
        // selected a filter. The selection before each click therefore decides what is created.
        Click("ButtonNewFile");
        Select(Node(0));
        Click("ToolButtonAdd");
        Select(Node(0, 0));
        Click("ToolButtonAdd");
        Open(Node(0, 0, 0));
    }

    // The window as it shows once its layouts have settled.
    void Shot(const char* name)
    {
        // Pending layout and paint events are handled first; otherwise the picture could show
        // sizes from before the last change.
        QApplication::processEvents();
        wyx::test::Screenshot(form_.get(), QString::fromLatin1(name));
    }

    // Members are destroyed in reverse order. The window therefore goes before the scripted
    // dialogs and the folder it uses, so keep it last.
    TempFolder dir_;
    TScriptedDialogs dialogs_;
    std::unique_ptr<TMainForm> form_;
};

}  // namespace

TEST_F(FilterEditor, NewFileCreatesTheEmptyFileAndShowsIt)
{
    EXPECT_EQ(Tree()->topLevelItemCount(), 0);
    for (const char* command : {"ToolButtonAdd", "ToolButtonRemove", "ButtonSaveTo", "ToolButtonSaveCurrent"})
        Click(command);  // nothing selected: nothing happens
    EXPECT_EQ(dialogs_.Count(), 0u);

    Click("ButtonNewFile");
    Click("ButtonNewFile");
    // The file is written by the click itself, not by a later save, and the second click takes the
    // next number instead of the same name.
    EXPECT_EQ(Names(dir_.Path()), (std::vector<std::string>{"NewFilterFile1.xml", "NewFilterFile2.xml"}));
    EXPECT_EQ(Read(dir_.File("NewFilterFile1.xml")), "<PacketFilterFile>\n</PacketFilterFile>");
    EXPECT_EQ(TreeTexts(), (QStringList{"NewFilterFile1.xml", "NewFilterFile2.xml"}));

    Open(Node(1));
    EXPECT_EQ(Page(), Find<QWidget>("TabSheetFile"));
    EXPECT_EQ(Text("EditFileName"), "NewFilterFile2.xml");
    EXPECT_EQ(Text("LabelFileSetCount"), "0");
    // The captions of the two buttons follow the selected node, here a file.
    EXPECT_EQ(Find<QToolButton>("ToolButtonAdd")->text(), "Add Filterset");
    EXPECT_EQ(Find<QToolButton>("ToolButtonRemove")->text(), "Remove File");
    EXPECT_TRUE(form_->windowTitle().endsWith("[ NewFilterFile2.xml ]")) << form_->windowTitle().toStdString();
    Shot("filter_editor_file_page");
}

TEST_F(FilterEditor, EditedFilterIsSavedByteExactlyAndReadBack)
{
    NewFileWithFilter();
    EXPECT_EQ(Page(), Find<QWidget>("TabSheetFilter"));
    EXPECT_EQ(TreeTexts(), (QStringList{"NewFilterFile1.xml", "  Protocol", "    Empty filter 1"}));
    EXPECT_EQ(Text("LabelFilterCaption"), "Empty filter 1");
    EXPECT_FALSE(form_->FilterPageModified());

    SetText("LabeledEditName", "Modbus RTU");
    EXPECT_EQ(Node(0, 0, 0)->text(0), "Modbus RTU");  // the node follows the name at once
    // The caption names the filter as the model has it until the page is applied.
    EXPECT_EQ(Text("LabelFilterCaption"), "Empty filter 1 *");
    SetText("LabeledEditID", "7");
    SetText("LabeledEditMaxLen", "300");
    SetText("LabeledEditLengthOffset", "-16");
    SetText("LabeledEditEndCharCount", "2");
    SetText("LabeledEditEndchars", "\\0D\\0A");
    SetText("LabeledEditDiscardFromStart", "1");
    SetText("LabeledEditExtension", "\\80");
    SetText("LabeledEditSendTo", "65535");
    // The page cuts this value to a byte: 300 - 256 = 44, the number expected from the saved file
    // below. The XML reader, in contrast, would refuse 300.
    SetText("LabeledEditDiscard", "300");
    auto* flags = Find<QListWidget>("CheckListBoxFlags");
    ASSERT_EQ(flags->count(), 6);
    flags->item(0)->setCheckState(Qt::Checked);    // RX
    flags->item(3)->setCheckState(Qt::Unchecked);  // FastTX

    // Addr1 to cell 2 and Start1 to cell 0 of the "In use" row; Start1 expects 3A.
    Drag("FieldAddr1", QPoint(2 * 54 + 20, 50));
    // Cells are 54 wide. The drop above at 2 * 54 + 20 = 128 falls into cell 2, this one at 10
    // into cell 0. The cell becomes the position of the filter line.
    Drag("FieldStart1", QPoint(10, 50));
    // The answer has to be queued first, because the double-click opens the input dialog and waits
    // for its result.
    dialogs_.QueueInput("3a");
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form_->FrameFilter()->Block(0), &dbl);
    EXPECT_EQ(dialogs_.Last().caption, "Enter value");
    // The block shows the value as it was typed. After saving and reloading, the text is made from
    // the byte 0x3A and reads "3A", as checked at the end.
    EXPECT_EQ(form_->FrameFilter()->Block(0)->text(), "Start1:3a");
    Click("ButtonPlus5");  // 11 + 5 - 1
    Click("ButtonMinus1");
    EXPECT_EQ(form_->FrameFilter()->findChild<QLabel*>("LabelLength")->text(), "15");
    Shot("filter_editor_filter_page");

    // The set and the file pages, shown by double-clicks that apply the filter page.
    Open(Node(0, 0));
    EXPECT_EQ(Page(), Find<QWidget>("TabSheetSet"));
    EXPECT_EQ(Text("LabelSetFilterCount"), "1");
    // The set's address length comes from its filter, where one address block, Addr1, is in use.
    EXPECT_EQ(Text("LabelAddressLength"), "1");
    SetText("EditSetName", "Serial");
    EXPECT_EQ(Node(0, 0)->text(0), "Serial");
    Find<QRadioButton>("RadioButtonFormatAsciiHex")->setChecked(true);
    Find<QRadioButton>("RadioButtonEntryHexadecimal")->setChecked(true);
    Shot("filter_editor_set_page");
    Open(Node(0));
    SetText("EditComment", "Line & <test>");
    // The extension is left out on purpose: applying the page adds ".xml".
    SetText("EditFileName", "modbus");
    Open(Node(0));  // applies the file page: the file takes its new name at once
    EXPECT_EQ(Names(dir_.Path()), std::vector<std::string>{"modbus.xml"});
    EXPECT_EQ(Text("EditFileName"), "modbus.xml");

    Click("ToolButtonSaveAll");
    EXPECT_EQ(dialogs_.Count(), 1u);  // only the value entry
    EXPECT_EQ(Names(dir_.Path()), std::vector<std::string>{"modbus.xml"});
    EXPECT_EQ(Read(dir_.File("modbus.xml")), wyx::test::Fixture("edited.xml"));
    EXPECT_EQ(TreeTexts(), (QStringList{"modbus.xml", "  Serial", "    Modbus RTU"}));

    // What the set-up tool reads of the folder.
    TWYXFilterFileCollection files;
    // A separate collection reads the folder from disk, so the checks below cannot be met by
    // values that exist just in the window's own model.
    files.LoadFromFolder(dir_.Path());
    ASSERT_EQ(files.GetCount(), 1);
    TWYXFilterFile* file = files.GetFile(0);
    EXPECT_EQ(file->Comment, "Line & <test>");
    ASSERT_EQ(file->GetCount(), 1);
    const TWYXFilterSet* set = file->GetFilterSet(0);
    EXPECT_EQ(set->Name, "Serial");
    EXPECT_EQ(set->Format, wffAsciiHex);
    EXPECT_EQ(set->Entry, wfeHexadecimal);
    ASSERT_EQ(set->GetCount(), 1);
    const TWYXFilter* f = set->GetFilter(0);
    EXPECT_EQ(f->GetName(), "Modbus RTU");
    EXPECT_EQ(f->GetId(), 7);
    EXPECT_EQ(f->GetMaxLen(), 300);
    EXPECT_EQ(f->GetOffset(), -16);
    EXPECT_EQ(f->GetSendTo(), 65535);
    EXPECT_EQ(f->GetDiscard(), 44);
    EXPECT_EQ(f->GetEndCharCount(), 2);
    EXPECT_EQ(f->GetEndChars(1), 0x0A);
    EXPECT_EQ(f->Record[55], 0x80);
    // A new filter has 0x0025. Unticking FastTX removes 0x0020 and ticking RX adds 0x0002. The bit
    // 0x8000 is set and 0x0001 cleared as well, although no box for them was touched here.
    EXPECT_EQ(f->GetAttributes(), 0x2 | 0x4 | 0x8000);
    EXPECT_EQ(f->FrameLength, 15);
    ASSERT_EQ(f->GetLineCount(), 2);
    // Addr1 was dropped first, but lines are sorted by position, so Start1 in cell 0 comes before
    // Addr1 in cell 2.
    EXPECT_EQ(f->GetLine(0).GetTypeName(), "start");
    EXPECT_EQ(f->GetLine(0).GetValue1(), 0x3A);
    EXPECT_EQ(f->GetLine(1).GetTypeName(), "addr");
    EXPECT_EQ(f->GetLine(1).GetPosition(), 2);

    // The reloaded folder shows the filter again as it was saved.
    Open(Node(0, 0, 0));
    EXPECT_EQ(form_->FrameFilter()->Block(0)->text(), "Start1:3A");
    EXPECT_EQ(Text("LabeledEditEndchars"), "\\0D\\0A");
    EXPECT_EQ(form_->FrameFilter()->GetVisibleSize(), 15);
}

TEST_F(FilterEditor, WriteProtectedFileIsReportedAndTheEditsStay)
{
    NewFileWithFilter();
    Open(Node(0));
    // The first save puts the set and the filter on disk and clears the mark, so the later
    // comparison with "saved" has a known starting point.
    Click("ToolButtonSaveAll");
    ASSERT_EQ(TreeTexts(), (QStringList{"NewFilterFile1.xml", "  Protocol", "    Empty filter 1"}));
    const std::string path = dir_.File("NewFilterFile1.xml");
    const std::string saved = Read(path);

    Select(Node(0));
    // Without a change there would be nothing to save, and the write protection would not be met.
    Click("ToolButtonAdd");  // a second set
    ::chmod(path.c_str(), 0444);
    Click("ToolButtonSaveAll");
    ASSERT_EQ(dialogs_.Count(), 1u);
    EXPECT_EQ(dialogs_.Last().text, "File is write protected");
    EXPECT_EQ(Names(dir_.Path()), std::vector<std::string>{"NewFilterFile1.xml"});  // no temporary file
    EXPECT_EQ(Read(path), saved);
    // Nothing was reloaded over the edits: the new set is still there, the file still marked.
    EXPECT_EQ(TreeTexts(), (QStringList{"NewFilterFile1.xml *", "  Protocol", "    Empty filter 1", "  Protocol"}));

    // Save current works on the file shown, so its page is opened first. The write fails in the
    // same way as with Save all.
    Open(Node(0));
    Click("ToolButtonSaveCurrent");
    EXPECT_EQ(dialogs_.Count(), 2u);
    EXPECT_EQ(dialogs_.Last().text, "File is write protected");
    ::chmod(path.c_str(), 0644);
    Click("ToolButtonSaveCurrent");
    // The count stays at 2: this save raised no new dialog, and the missing mark below shows that
    // it went through.
    EXPECT_EQ(dialogs_.Count(), 2u);
    EXPECT_EQ(Tree()->topLevelItem(0)->text(0), "NewFilterFile1.xml");
    EXPECT_EQ(Names(dir_.Path()), std::vector<std::string>{"NewFilterFile1.xml"});
}

TEST_F(FilterEditor, ReloadsAskBeforeDiscardingUnsavedEdits)
{
    const std::string other = dir_.File("other") + "/";
    std::filesystem::create_directory(other);
    ASSERT_TRUE(WriteFileBytesAtomic(other + "other.xml", kNewFilterFileText));
    int asked = 0;
    // This replaces the folder dialog and counts its calls, which shows whether the question about
    // unsaved edits came before it.
    form_->ChooseFolder = [&](std::string& folder) {
        ++asked;
        // With the slash already in "other", the path ends in three slashes. The window has to
        // reduce them to one.
        folder = other + "//";
        return true;
    };
    NewFileWithFilter();
    ASSERT_TRUE(form_->FilterFiles().IsModified());

    // New file reloads the folder as well, so it asks the same question. After No, neither command
    // may go further: no folder choice and no second file.
    dialogs_.QueueResult(mrNo);
    Click("ButtonNewFile");
    dialogs_.QueueResult(mrNo);
    Click("ToolButton1");
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(dialogs_.Count(), 2u);
    EXPECT_EQ(dialogs_.Last().buttons, TMsgDlgButtons::mbYesNo);
    EXPECT_EQ(Names(dir_.Path()), (std::vector<std::string>{"NewFilterFile1.xml", "other"}));
    EXPECT_EQ(TreeTexts().size(), 3);

    dialogs_.QueueResult(mrYes);
    Click("ToolButton1");
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(form_->Folder(), other);  // one "/" at the end
    EXPECT_EQ(TreeTexts(), QStringList{"other.xml"});
    // The filter shown before belonged to the files that were just replaced, so the window must
    // not hold on to it.
    EXPECT_EQ(form_->CurrentFilter(), nullptr);

    // A cancelled choice reloads the same folder.
    form_->ChooseFolder = [](std::string&) { return false; };
    Click("ToolButton1");
    EXPECT_EQ(form_->Folder(), other);
    EXPECT_EQ(TreeTexts(), QStringList{"other.xml"});
}

TEST_F(FilterEditor, CloseAsksOnlyForUnsavedModelChanges)
{
    Click("ButtonNewFile");
    Open(Node(0));
    // Text that is typed but not applied has not reached the model, and closing looks at the model
    // alone.
    SetText("EditComment", "not applied yet");
    EXPECT_TRUE(form_->close());
    EXPECT_EQ(dialogs_.Count(), 0u);

    // Closing hides the window but does not destroy it, since the fixture owns it. It can be shown
    // again with its state intact.
    form_->show();
    Open(Node(0));  // applies the comment
    dialogs_.QueueResult(mrNo);
    EXPECT_FALSE(form_->close());
    EXPECT_EQ(dialogs_.Last().text, "There are unsaved changes, do you really wish to exit?");
    dialogs_.QueueResult(mrYes);
    EXPECT_TRUE(form_->close());
}

TEST_F(FilterEditor, RenamingNeverOverwritesAnotherFile)
{
    Click("ButtonNewFile");
    Click("ButtonNewFile");
    const std::string second = Read(dir_.File("NewFilterFile2.xml"));
    Open(Node(0));
    // The name differs from the existing file in the case of its extension, so a plain comparison
    // of the typed text would miss the clash.
    SetText("EditFileName", "NewFilterFile2.XML");  // becomes NewFilterFile2.xml: taken
    Open(Node(1));
    EXPECT_EQ(Names(dir_.Path()), (std::vector<std::string>{"NewFilterFile1.xml", "NewFilterFile2.xml"}));
    EXPECT_EQ(Read(dir_.File("NewFilterFile2.xml")), second);
    // The model keeps the old path too. If it took the refused name, the next save would write
    // over the second file.
    EXPECT_EQ(form_->FilterFiles().GetFile(0)->Path, dir_.File("NewFilterFile1.xml"));
}

TEST_F(FilterEditor, CopyToFromFilterAndSetPages)
{
    NewFileWithFilter();
    SetText("LabeledEditMaxLen", "99");
    // File page shown: Copy to does nothing.
    Open(Node(0));
    // Copying takes its source from the page that is shown and its target from the selected node.
    // Select moves the target without changing the page, which Open would do.
    Select(Node(0, 0));
    Click("ButtonSaveTo");
    EXPECT_EQ(TreeTexts().size(), 3);

    // A filter page onto the file node: a new set "Protocol" with the page's filter.
    Open(Node(0, 0, 0));
    // The node of the source follows the typed name at once, so after the copy its text has to
    // return to the name in the model.
    SetText("LabeledEditName", "Copied");
    Select(Node(0));
    Click("ButtonSaveTo");
    // The source filter keeps its name: the page was copied, not applied to it.
    EXPECT_EQ(TreeTexts(), (QStringList{"NewFilterFile1.xml *", "  Protocol", "    Empty filter 1", "  Protocol", "    Copied"}));
    const TWYXFilterFile* file = form_->FilterFiles().GetFile(0);
    ASSERT_EQ(file->GetCount(), 2);
    EXPECT_EQ(file->GetFilterSet(1)->GetFilter(0)->GetMaxLen(), 99);
    // The copy becomes the current filter, so further edits on the page go to it and not to the
    // source.
    EXPECT_EQ(form_->CurrentFilter(), file->GetFilterSet(1)->GetFilter(0));

    // A set page onto another set replaces its filters by copies with frame length 11.
    Open(Node(0, 0, 0));
    SetText("LabeledEditName", "Wide");
    // The size reaches the source filter when the next line opens the set page and applies this
    // one. It makes the source's 30 differ from the default 11 that the copies get.
    form_->FrameFilter()->SetVisibleSize(30);
    Open(Node(0, 0));
    Select(Node(0, 1));
    Click("ButtonSaveTo");
    const TWYXFilterSet* target = file->GetFilterSet(1);
    // The target held the filter "Copied" before. A count of 1 shows that it was replaced and not
    // added to.
    ASSERT_EQ(target->GetCount(), 1);
    EXPECT_EQ(target->GetFilter(0)->GetName(), "Wide");
    EXPECT_EQ(target->GetFilter(0)->FrameLength, 11);
    EXPECT_EQ(file->GetFilterSet(0)->GetFilter(0)->FrameLength, 30);
    EXPECT_EQ(form_->CurrentSet(), target);
    EXPECT_EQ(form_->CurrentFilter(), nullptr);
}

TEST_F(FilterEditor, ANameOrIdNoModemTakesIsRefusedOnEveryRouteAndChangesNothing)
{
    NewFileWithFilter();
    SetText("LabeledEditName", "Telemetry");
    SetText("LabeledEditID", "7");
    Click("ToolButtonSaveAll");
    ASSERT_EQ(dialogs_.Count(), 0u);
    // Save all reloads the folder, so the filter page has to be opened again, and the pointer
    // below may be taken only after that.
    Open(Node(0, 0, 0));
    const std::string path = dir_.File("NewFilterFile1.xml");
    const std::string saved = Read(path);
    // The pointer stays valid through the loop because a refused command neither reloads the files
    // nor removes the filter. A route that did would leave it dangling.
    const TWYXFilter* filter = form_->FilterFiles().GetFile(0)->GetFilterSet(0)->GetFilter(0);
    const std::string name32(32, 'N');

    struct Entry {
        std::string name;
        const char* id;
        std::string refusal;  // empty: taken
    };
    const Entry entries[] = {
        {name32, "7", "The filter name \"" + name32 + "\" has 32 characters: a modem takes at most 31."},
        {"Telemetry", "70000", "The filter ID 70000 is outside 0 to 65535, the IDs a modem takes."},
        {"Telemetry", "-1", "The filter ID -1 is outside 0 to 65535, the IDs a modem takes."},
        {name32, "65536",
         "The filter name \"" + name32 + "\" has 32 characters: a modem takes at most 31. The filter ID 65536 "
         "is outside 0 to 65535, the IDs a modem takes."},
    };
    // Every command that writes the page into the model.
    struct Route {
        const char* what;
        std::function<void()> run;
    };
    // The same refusal is expected from each of these commands, since they all apply the page
    // before doing their own work. A new command that applies the page belongs in this list.
    const Route routes[] = {
        {"double-click another node", [&] { Open(Node(0, 0)); }},
        {"Save all", [&] { Click("ToolButtonSaveAll"); }},
        {"Save current", [&] { Click("ToolButtonSaveCurrent"); }},
        {"Copy to the set", [&] {
             Select(Node(0, 0));
             Click("ButtonSaveTo");
         }},
        {"New file", [&] { Click("ButtonNewFile"); }},
    };
    for (const Entry& entry : entries) {
        for (const Route& route : routes) {
            SCOPED_TRACE(entry.name.substr(0, 10) + " " + entry.id + ", " + route.what);
            // The record of dialogs is emptied for each combination, so the count of 1 below means
            // exactly one message for this route, even when name and ID are both refused.
            dialogs_.Clear();
            SetText("LabeledEditName", entry.name.c_str());
            SetText("LabeledEditID", entry.id);
            route.run();
            ASSERT_EQ(dialogs_.Count(), 1u);
            EXPECT_EQ(dialogs_.Last().text, entry.refusal);
            // The filter, the file and the folder are as they were, and the page still shows what
            // was typed.
            EXPECT_EQ(filter->GetName(), "Telemetry");
            EXPECT_EQ(filter->GetId(), 7);
            // This catches the copy route, which would otherwise leave a second filter in the set.
            // The folder listing below does the same for the new file route.
            EXPECT_EQ(form_->FilterFiles().GetFile(0)->GetFilterSet(0)->GetCount(), 1);
            EXPECT_EQ(Read(path), saved);
            EXPECT_EQ(Names(dir_.Path()), std::vector<std::string>{"NewFilterFile1.xml"});
            EXPECT_EQ(Page(), Find<QWidget>("TabSheetFilter"));
            EXPECT_EQ(Text("LabeledEditID").toStdString(), entry.id);
        }
    }
    Shot("filter_editor_refused_filter_id");

    // The limits themselves are taken.
    const std::string name31(31, 'M');
    // 31 characters and ID 65535 are the largest values accepted; one more of either is among the
    // refused entries above.
    SetText("LabeledEditName", name31.c_str());
    SetText("LabeledEditID", "65535");
    dialogs_.Clear();
    Click("ToolButtonSaveAll");
    EXPECT_EQ(dialogs_.Count(), 0u);
    TWYXFilterFileCollection files;
    files.LoadFromFolder(dir_.Path());
    ASSERT_EQ(files.GetCount(), 1);
    EXPECT_EQ(files.GetFile(0)->GetFilterSet(0)->GetFilter(0)->GetName(), name31);
    EXPECT_EQ(files.GetFile(0)->GetFilterSet(0)->GetFilter(0)->GetId(), 65535);
}

TEST_F(FilterEditor, RemovingTheSetOfTheShownFilterForgetsIt)
{
    NewFileWithFilter();
    Select(Node(0, 0));
    Click("ToolButtonAdd");
    // Four nodes: the file, the set and its two filters. Removing the set has to take both filters
    // with it.
    ASSERT_EQ(TreeTexts().size(), 4);

    Select(Node(0, 0));
    dialogs_.QueueResult(mrCancel);
    Click("ToolButtonRemove");
    EXPECT_EQ(dialogs_.Last().text, "Really remove the filter set Protocol ?");
    EXPECT_EQ(TreeTexts().size(), 4);

    // The node is selected again so that the command has its target whatever the cancelled attempt
    // did to the selection.
    Select(Node(0, 0));
    dialogs_.QueueResult(mrOk);
    Click("ToolButtonRemove");
    // The file on disk never held the set, so without it the model equals the file again and the
    // mark " *" disappears.
    EXPECT_EQ(TreeTexts(), QStringList{"NewFilterFile1.xml"});  // as it was read
    EXPECT_EQ(form_->CurrentFilter(), nullptr);
    EXPECT_EQ(form_->CurrentSet(), nullptr);
    EXPECT_EQ(Page(), nullptr);
    // The next double-click applies the pages to nothing that is gone.
    Open(Node(0));
    EXPECT_EQ(Page(), Find<QWidget>("TabSheetFile"));

    // The file node is still selected from the double-click above, so the same button now removes
    // the file, on disk as well.
    dialogs_.QueueResult(mrOk);
    Click("ToolButtonRemove");
    EXPECT_EQ(dialogs_.Last().text, "Really delete file " + dir_.File("NewFilterFile1.xml") + " ?");
    EXPECT_TRUE(Names(dir_.Path()).empty());
    EXPECT_EQ(Tree()->topLevelItemCount(), 0);
}

TEST_F(FilterEditor, EndCharCountRewritesTheEndCharacters)
{
    NewFileWithFilter();
    SetText("LabeledEditEndCharCount", "2");
    SetText("LabeledEditEndchars", "\\0D\\0A");
    Open(Node(0, 0, 0));  // applied and shown again
    EXPECT_EQ(Text("LabeledEditEndchars"), "\\0D\\0A");
    EXPECT_FALSE(form_->FilterPageModified());

    // These characters are typed but not applied. Changing the count rebuilds the text from the
    // model, so they are lost: 0D and 0A return, and a zero fills the third place.
    SetText("LabeledEditEndchars", "\\01\\02\\03");
    Find<QSpinBox>("UpDown1")->setValue(3);
    EXPECT_EQ(Text("LabeledEditEndCharCount"), "3");
    EXPECT_EQ(Text("LabeledEditEndchars"), "\\0D\\0A\\00");
    EXPECT_TRUE(form_->FilterPageModified());
    // A filter holds at most four end characters. With 7 the text is not rebuilt, so a half-typed
    // count does no harm to the characters.
    SetText("LabeledEditEndCharCount", "7");  // out of range: the text stays
    EXPECT_EQ(Text("LabeledEditEndchars"), "\\0D\\0A\\00");

    // A bad number is shown and the double-click stops; the page keeps what was typed.
    SetText("LabeledEditMaxLen", "many");
    // The number cannot be converted, so applying the page fails before the set page is shown.
    Open(Node(0, 0));
    EXPECT_EQ(dialogs_.Last().type, TMsgDlgType::mtError);
    EXPECT_EQ(Page(), Find<QWidget>("TabSheetFilter"));
    EXPECT_EQ(Text("LabeledEditMaxLen"), "many");
}

// The end character count's number box takes the wheel only with the keyboard focus; without it
// the wheel scrolls the filter page and the filter stays as it was.
TEST_F(FilterEditor, TheWheelChangesTheEndCharCountOnlyWithTheFocusAndElseScrollsThePage)
{
    NewFileWithFilter();
    // Two end characters, applied: the box can go either way.
    SetText("LabeledEditEndCharCount", "2");
    SetText("LabeledEditEndchars", "\\0D\\0A");
    Open(Node(0, 0, 0));
    ASSERT_FALSE(form_->FilterPageModified());
    // The low window makes the page taller than its view. Without a scroll range the wheel would
    // have nothing to move.
    form_->resize(1100, 360);
    auto* box = Find<QSpinBox>("UpDown1");
    ASSERT_EQ(box->value(), 2);
    auto* scroll = Find<QScrollArea>("ScrollBoxFilter");
    QScrollBar* bar = scroll->verticalScrollBar();
    ASSERT_TRUE(WaitUntil([&] { return bar->maximum() > 0; })) << "the page does not scroll";
    // The box is the one control on this page that reacts to the wheel. A further one would make
    // this comparison fail and need the same focus rule.
    EXPECT_EQ(wyx::test::WheelControls(Find<QWidget>("TabSheetFilter"), true), QList<QWidget*>{box});
    // Qt::WheelFocus contains the bits for Tab and click focus as well, so the masked value is
    // compared with the whole constant. A test for non-zero would also hit a box that takes focus
    // by Tab.
    EXPECT_NE(box->focusPolicy() & Qt::WheelFocus, Qt::WheelFocus);
    form_->activateWindow();
    // The focus is moved away from the box, since with it the box would take the wheel.
    Tree()->setFocus();
    ASSERT_TRUE(WaitUntil([&] { return QApplication::focusWidget() == Tree(); }));

    scroll->ensureWidgetVisible(box);
    const int at = bar->value();
    // Towards the end of the page unless it is there already.
    const int notch = at < bar->maximum() ? -1 : 1;
    const int value = box->value();
    const QString count = Text("LabeledEditEndCharCount");
    wyx::test::TurnWheel(box, notch);
    const int moved = bar->value();
    EXPECT_NE(moved, at);
    EXPECT_EQ(moved > at, notch < 0);
    // The turn back tests the other direction, so a box that reacted to just one of them would be
    // noticed too. The value is 2, with room on both sides.
    wyx::test::TurnWheel(box, -notch);
    EXPECT_NE(bar->value(), moved);
    EXPECT_EQ(bar->value() < moved, notch < 0);
    EXPECT_EQ(box->value(), value);
    EXPECT_EQ(Text("LabeledEditEndCharCount"), count);
    EXPECT_FALSE(form_->FilterPageModified());
    Shot("wyxfed_wheel_scrolls_filter_page");

    box->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(WaitUntil([&] { return box->hasFocus(); }));
    // With the focus the same turn changes the box: 2 becomes 3, still within the limit of four.
    wyx::test::TurnWheel(box, 1);
    EXPECT_EQ(box->value(), value + 1);
    EXPECT_EQ(Text("LabeledEditEndCharCount"), QString::number(value + 1));
    EXPECT_TRUE(form_->FilterPageModified());
}

TEST_F(FilterEditor, FrameEditorDragAndSizes)
{
    NewFileWithFilter();
    TFrameFilter* frame = form_->FrameFilter();
    EXPECT_EQ(frame->GetVisibleSize(), 11);  // a new filter's frame length
    for (int i = 0; i < 3; ++i)
        Click("ButtonMinus5");
    // Eleven cells is the smallest size, so three steps of minus 5 leave it where it was.
    EXPECT_EQ(frame->GetVisibleSize(), 11);
    Click("ButtonPlus5");
    Click("ButtonPlus1");
    EXPECT_EQ(frame->GetVisibleSize(), 17);
    // The labels are named after their x position: cell 16 is at 16 * 54 = 864, and cell 17 at 918
    // does not exist while 17 cells are shown.
    EXPECT_NE(frame->findChild<QLabel*>("Pos864"), nullptr);  // cell 16
    EXPECT_EQ(frame->findChild<QLabel*>("Pos918"), nullptr);

    Drag("FieldAddr1", QPoint(5 * 54 + 3, 40));
    // Both drops fall into cell 5: x is 273 for Addr1 and 310 for Start2. The cell is taken by
    // then, so Start2 is not placed.
    Drag("FieldStart2", QPoint(5 * 54 + 40, 60));  // onto Addr1: stays
    // Blocks are numbered by their field code: 4 is Addr1, 1 is Start2 and 8 is Length1.
    EXPECT_TRUE(frame->Layout().IsBlockPlaced(4));
    EXPECT_FALSE(frame->Layout().IsBlockPlaced(1));
    Drag("FieldLength1", QPoint(21 * 54 + 10, 45));  // beyond the end: the area grows
    // The drop at 21 * 54 + 10 = 1144 is in cell 21. Cells count from 0, so 22 of them are needed.
    EXPECT_EQ(frame->GetVisibleSize(), 22);
    EXPECT_EQ(frame->Block(8)->x(), 21 * 54);
    EXPECT_NE(frame->findChild<QLabel*>("Pos1134"), nullptr);

    // Double-clicking an address block asks nothing; a bad value says so.
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(frame->Block(4), &dbl);
    EXPECT_EQ(dialogs_.Count(), 0u);
    dialogs_.QueueInput("0-FF");
    QApplication::sendEvent(frame->Block(1), &dbl);
    // The value entry comes first and the error message after it, so the message is the last
    // dialog. The block keeps its old value 00.
    EXPECT_EQ(dialogs_.Last().text, "Invalid format");
    EXPECT_EQ(frame->Block(1)->text(), "Start2:00");
    Shot("filter_editor_frame_blocks");

    // Moving blocks does not mark the page; the next apply takes the layout.
    EXPECT_FALSE(form_->FilterPageModified());
    Open(Node(0, 0));
    const TWYXFilter* filter = form_->CurrentFilter();
    ASSERT_NE(filter, nullptr);
    // Addr1 and Length1 are in place. Start2 was refused and makes no line.
    EXPECT_EQ(filter->GetLineCount(), 2);
    EXPECT_EQ(filter->FrameLength, 22);
}

TEST_F(FilterEditor, TheTreeShowsNoExpandArrows)
{
    NewFileWithFilter();
    // A selected or current row would be painted in its highlight colour, possibly left of the
    // text as well, and would not match the ground.
    Tree()->clearSelection();
    Tree()->setCurrentItem(nullptr);
    QApplication::processEvents();
    const QImage tree = Tree()->viewport()->grab().toImage();
    // Left of every node's text lies only the tree's ground: no arrow, no branch mark.
    const QRgb ground = tree.pixel(tree.width() - 2, tree.height() - 2);
    int rows = 0;
    for (QTreeWidgetItemIterator it(Tree()); *it; ++it, ++rows) {
        // The rectangle of an item begins where its text does, right of the indentation, so the
        // pixels to its left are where an arrow would be drawn.
        const QRect text = Tree()->visualItemRect(*it);
        ASSERT_FALSE(text.isEmpty()) << (*it)->text(0).toStdString();
        // On a scaled display the picture has more pixels than the widget has units, so each point
        // is scaled before it is looked up.
        const qreal scale = tree.devicePixelRatio();
        for (int y = text.top(); y <= text.bottom(); ++y)
            for (int x = 0; x < text.left(); ++x)
                ASSERT_EQ(tree.pixel(QPoint(x, y) * scale), ground)
                    << (*it)->text(0).toStdString() << " at " << x << "," << y;
    }
    // The count of file, set and filter makes sure that the loop above really looked at the rows.
    EXPECT_EQ(rows, 3);
    Shot("filter_editor_tree_without_arrows");
}

// A long filter name stays within the Filter page: the page is not widened past the window, so
// the help texts beside the fields stay in view, and the caption ends with the modified mark.
TEST_F(FilterEditor, ALongFilterNameDoesNotWidenTheFilterPage)
{
    // The editor refuses a name that long, but a filter file written elsewhere can hold one.
    const QString name = QString(300, QLatin1Char('W')) + QStringLiteral(" tail");
    std::string file = wyx::test::Fixture("edited.xml");
    const std::string shortName = "<Name>Modbus RTU</Name>";
    const size_t at = file.find(shortName);
    // The assertion stops the test if the fixture no longer contains this name; replace would
    // throw on an invalid position.
    ASSERT_NE(at, std::string::npos);
    file.replace(at, shortName.size(), "<Name>" + name.toStdString() + "</Name>");
    ASSERT_TRUE(WriteFileBytesAtomic(dir_.File("long.xml"), file));
    // The window reads the folder when it is built, so a new one is made after the file has been
    // written.
    form_ = std::make_unique<TMainForm>(dir_.Path());
    form_->resize(1100, 820);
    form_->show();
    Open(Node(0, 0, 0));
    ASSERT_NE(Page(), nullptr);
    auto* scroll = Find<QScrollArea>("ScrollBoxFilter");
    auto* help = Find<QLabel>("LabeledEditNameHelp");
    auto* caption = Find<TElidedLabel>("LabelFilterCaption");
    SetText("LabeledEditID", "8");  // modified: the caption takes its mark
    QApplication::processEvents();
    Shot("wyxfed_filter_page_long_name");
    const int viewport = scroll->viewport()->width();
    EXPECT_LE(scroll->widget()->width(), viewport);
    EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0);
    // The help text's rectangle is converted to the coordinates of the visible area. Its right()
    // is the last pixel inside, hence the comparison with viewport - 1.
    const QRect helpInView(help->mapTo(scroll->viewport(), QPoint(0, 0)), help->size());
    EXPECT_LE(helpInView.right(), viewport - 1);
    // A label squeezed to no width would pass the check above, so its width is tested too.
    EXPECT_GT(help->width(), 0);
    EXPECT_LE(caption->width(), viewport);
    // The caption shows the beginning and the end of the name with the mark; it holds the whole
    // name, and so does its hint.
    const QString shown = caption->ShownText();
    // The character 0x2026 is the ellipsis. It has to stand between the start of the name and the
    // tail, so that both the end of the name and the modified mark stay readable.
    EXPECT_TRUE(shown.startsWith(QStringLiteral("WWW")) && shown.endsWith(QStringLiteral(" tail *")) &&
                shown.contains(QChar(0x2026)))
        << shown.toStdString();
    EXPECT_LE(caption->fontMetrics().horizontalAdvance(shown), caption->contentsRect().width());
    EXPECT_EQ(caption->text(), name + QStringLiteral(" *"));
    EXPECT_EQ(caption->toolTip(), name + QStringLiteral(" *"));
    EXPECT_EQ(Text("LabeledEditName"), name);
}
