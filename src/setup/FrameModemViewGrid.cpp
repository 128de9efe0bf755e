// The modem page's property grid: its tool bar and "View" menu, painting, clicks, the in-place
// editors, and reading and sending the selected values.

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <array>

#include "foundation/Dialogs.h"
#include "model/MModem.h"
#include "model/MNetwork.h"
#include "model/MProperty.h"
#include "model/MServices.h"
#include "operations/ModemCommands.h"
#include "setup/FrameModemView.h"
#include "ui_common/DrawGrid.h"
#include "ui_common/QtText.h"

namespace wyx {

namespace {

// The grid's column widths when it is made, by position.
constexpr std::array<int, kPropertyColumnCount> kInitialColumnWidths = {158, 222, 116, 100, 160, 32, 24};

// Keeps the text the person typed or chose; one the value's type cannot take is refused, and the
// setting keeps its value.
void KeepTypedValue(TMProperty& property, const std::string& text)
{
    // Only EInvalidValue is handled here. Any other exception passes on to the caller.
    try {
        property.SetTypedValue(text);
    } catch (const EInvalidValue& e) {
        ShowInfoBox(e.what());
    }
}

// Draws the fold mark on a transparent 16 by 16 image: a white box with a grey edge from (3,3) to
// (12,12) and a horizontal stroke at y = 7. The plus form adds a vertical stroke at x = 7.
QImage FoldMark(bool plus)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setPen(QColor(128, 128, 128));
    p.setBrush(Qt::white);
    p.drawRect(3, 3, 9, 9);
    p.setPen(Qt::black);
    p.drawLine(5, 7, 10, 7);
    if (plus)
        p.drawLine(7, 5, 7, 10);
    return image;
}

QImage ArrowDown()
{
    // The triangle has its flat side at y = 1 and its tip at (4,5). The rest stays transparent, so
    // the cell's background colour shows around it.
    QImage image(9, 6, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    const QPoint points[3] = {{0, 1}, {8, 1}, {4, 5}};
    p.drawPolygon(points, 3);
    return image;
}

// The image is drawn on the first call and kept for the life of the program, so painting many
// category rows does not draw it again. The returned reference stays valid.
const QImage& ImagePlus()
{
    static const QImage image = FoldMark(true);
    return image;
}
const QImage& ImageMinus()
{
    static const QImage image = FoldMark(false);
    return image;
}
const QImage& ArrowDownImage()
{
    static const QImage image = ArrowDown();
    return image;
}

}  // namespace

// Makes the tab's widgets and layouts but connects no signals. ConnectAdvancedTab uses the
// pointers set here, so it has to run after this method. Each widget gets a Qt parent, which
// deletes it.
void TMModemView::BuildAdvancedTab()
{
    ToolBar1 = new QToolBar(TabSheetAdvanced);
    ToolBar1->setObjectName("ToolBar1");
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName("PopupMenu1");
    auto item = [this](const char* name, const char* caption, bool checked) {
        QAction* action = PopupMenu1->addAction(caption);
        action->setObjectName(name);
        action->setCheckable(true);
        action->setChecked(checked);
        return action;
    };
    User1 = item("User1", "User", true);
    Maintenance1 = item("Maintenance1", "Maintenance", false);
    Factory1 = item("Factory1", "Factory", false);
    PopupMenu1->addSeparator();
    Categories1 = item("Categories1", "Categories", true);
    PopupMenu1->addSeparator();
    static const char* const kColumnNames[kPropertyColumnCount] = {"Name1", "ID1", "Value1", "Type1",
                                                                   "Updated1", "RW1", "PreviousValue1"};
    // ColumnItems is indexed by logical column, and ShowColumns relies on that when it copies the
    // check marks. The ID and type columns start unchecked.
    for (int c = 0; c < kPropertyColumnCount; ++c)
        ColumnItems[c] = item(kColumnNames[c], PropertyColumnHeader(c), c != pcID && c != pcType);

    auto button = [this](const char* name, const char* caption) {
        auto* b = new QToolButton(ToolBar1);
        b->setObjectName(name);
        b->setText(caption);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        ToolBar1->addWidget(b);
        return b;
    };
    ToolButtonShow = button("ToolButtonShow", "View");
    ToolButtonShow->setToolTip("Select properties to view");
    ToolButtonShow->setMenu(PopupMenu1);
    ToolButtonShow->setPopupMode(QToolButton::InstantPopup);
    ToolButtonGetSelected = button("ToolButtonGetSelected", "Get Selected");
    ToolButtonSendSelected = button("ToolButtonSendSelected", "Send Selected");
    Button2 = button("Button2", "Remove unsupported settings");
    Button2->setToolTip("Purges WYXIDs not supported by the device from the list");
    ButtonArrayEditor = button("ButtonArrayEditor", "Array Editor");
    ButtonArrayEditor->setVisible(false);
    // A tool bar shows or hides an added widget through the action made for it, so hiding the
    // button alone is not enough. The array editor's action is the last one because its button was
    // added last; a button added after it would be hidden in its place.
    ToolBar1->actions().last()->setVisible(false);

    DrawGrid1 = new TDrawGrid(TabSheetAdvanced);
    DrawGrid1->setObjectName("DrawGrid1");
    QFont gridFont("Arial");
    gridFont.setPointSize(8);
    DrawGrid1->setFont(gridFont);
    DrawGrid1->SetDefaultRowHeight(19);
    DrawGrid1->SetColCount(kPropertyColumnCount);
    DrawGrid1->SetColWidths(std::vector<int>(kInitialColumnWidths.begin(), kInitialColumnWidths.end()));

    // Both editors are children of the grid's viewport, so the rectangle from CellRect can be used
    // for their geometry without converting coordinates. They stay hidden until OpenInPlaceEditor
    // places them.
    ComboBox1 = new QComboBox(DrawGrid1->viewport());
    ComboBox1->setObjectName("ComboBox1");
    ComboBox1->hide();
    MaskEdit1 = new QLineEdit(DrawGrid1->viewport());
    MaskEdit1->setObjectName("MaskEdit1");
    MaskEdit1->hide();
    // The filter lets eventFilter see Escape, Enter and address characters before the editors act
    // on them.
    MaskEdit1->installEventFilter(this);
    ComboBox1->installEventFilter(this);

    PanelCommands = new QWidget(TabSheetAdvanced);
    PanelCommands->setObjectName("PanelCommands");
    auto* commands = new QGroupBox("Commands", PanelCommands);
    commands->setObjectName("GroupBoxCommands");
    ButtonReset = new QPushButton("Reset Modem", commands);
    ButtonReset->setObjectName("ButtonReset");
    ButtonRestore = new QPushButton("Restore factory settings", commands);
    ButtonRestore->setObjectName("ButtonRestore");
    auto* commandsLayout = new QHBoxLayout(commands);
    commandsLayout->addWidget(ButtonReset);
    commandsLayout->addWidget(ButtonRestore);
    auto* more = new QGroupBox("More commands", PanelCommands);
    more->setObjectName("GroupBoxMoreCommands");
    ComboBoxCommands = new QComboBox(more);
    ComboBoxCommands->setObjectName("ComboBoxCommands");
    ComboBoxCmdValue = new QComboBox(more);
    ComboBoxCmdValue->setObjectName("ComboBoxCmdValue");
    ComboBoxCmdValue->setEditable(true);
    SpeedButtonSendCommand = new QPushButton("&Send Command", more);
    SpeedButtonSendCommand->setObjectName("SpeedButtonSendCommand");
    auto* moreLayout = new QGridLayout(more);
    moreLayout->addWidget(new QLabel("Command", more), 0, 0);
    moreLayout->addWidget(ComboBoxCommands, 0, 1);
    moreLayout->addWidget(new QLabel("Argument", more), 1, 0);
    moreLayout->addWidget(ComboBoxCmdValue, 1, 1);
    moreLayout->addWidget(SpeedButtonSendCommand, 0, 2, 2, 1);
    moreLayout->setColumnStretch(1, 1);
    auto* panel = new QHBoxLayout(PanelCommands);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->addWidget(commands);
    panel->addWidget(more, 1);

    auto* layout = new QVBoxLayout(TabSheetAdvanced);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(ToolBar1);
    layout->addWidget(DrawGrid1, 1);
    layout->addWidget(PanelCommands);
}

void TMModemView::ConnectAdvancedTab()
{
    // The triggered signal comes from the person's use of the menu and not from setChecked, so
    // code can set the check marks without running these handlers.
    for (QAction* a : {User1, Maintenance1, Factory1, Categories1})
        connect(a, &QAction::triggered, this, [this] { ViewMenuClick(); });
    for (QAction* a : ColumnItems)
        connect(a, &QAction::triggered, this, [this] { ShowColumns(); });
    connect(ToolButtonGetSelected, &QToolButton::clicked, this, [this] { Run([this] { ToolButtonGetSelectedClick(); }); });
    connect(ToolButtonSendSelected, &QToolButton::clicked, this,
            [this] { Run([this] { ToolButtonSendSelectedClick(); }); });
    connect(Button2, &QToolButton::clicked, this, [] { ExecuteMainWindowAction("ModemDeleteUnsupportedIds"); });
    connect(ButtonReset, &QPushButton::clicked, this, [this] { Run([this] { ButtonResetClick(); }); });
    connect(ButtonRestore, &QPushButton::clicked, this, [this] { Run([this] { ButtonRestoreClick(); }); });
    connect(SpeedButtonSendCommand, &QPushButton::clicked, this,
            [this] { Run([this] { SpeedButtonSendCommandClick(); }); });
    connect(ComboBoxCommands, &QComboBox::activated, this, [this] { ComboBoxCommandsSelect(); });

    DrawGrid1->OnDrawCell = [this](QPainter& p, int c, int r, const QRect& rect) { DrawGrid1DrawCellBasic(p, c, r, rect); };
    // Returning false refuses the selection of a row that has no entry in the list. The tool tip
    // carries the full text, since painting may shorten it to fit the cell.
    DrawGrid1->OnSelectCell = [this](int c, int r) {
        if (!List_.RowAt(r))
            return false;
        DrawGrid1->setToolTip(ToQString(List_.GetCellText(r, c)));
        return true;
    };
    // The press stores the point and the modifier keys for later: OnClick finds the cell from the
    // point, and CellClicked reads the modifiers when it selects rows. A header is handled here at
    // once, while other rows wait for OnClick.
    DrawGrid1->OnMouseDown = [this](QMouseEvent* event) {
        if (event->button() != Qt::LeftButton)
            return;
        mousePoint_ = event->position().toPoint();
        shiftState_ = event->modifiers();
        int c = 0, r = 0;
        if (DrawGrid1->MouseToCell(mousePoint_, c, r) && r == 0)
            CellClicked(c, 0);
    };
    DrawGrid1->OnClick = [this] {
        int c = 0, r = 0;
        if (mousePoint_.x() >= 0 && DrawGrid1->MouseToCell(mousePoint_, c, r) && r > 0)
            CellClicked(c, r);
        // The point is used up, so a later click with no left press before it fails the x >= 0
        // test and does nothing.
        mousePoint_ = {-1, -1};
    };
    DrawGrid1->OnDblClick = [this] {
        int c = 0, r = 0;
        if (DrawGrid1->MouseToCell(mousePoint_, c, r) && r > 0)
            CellClicked(c, r);
    };
    // F2, like Enter below, acts as a click on the current cell. Since that cell is the current
    // one by definition, a value cell whose row is selected goes straight to the editor; otherwise
    // the row is selected first.
    DrawGrid1->OnKeyUp = [this](QKeyEvent* event) {
        if (event->key() == Qt::Key_F2)
            CellClicked(DrawGrid1->Col(), DrawGrid1->Row());
    };
    DrawGrid1->OnKeyPress = [this](char key) {
        if (key == '\r')
            CellClicked(DrawGrid1->Col(), DrawGrid1->Row());
    };
    // Scrolling moves the cells away from under the editor, so an open edit is accepted and
    // closed. With no edit open, EndEdit only repaints.
    DrawGrid1->OnTopLeftChanged = [this] { EndEdit(true); };

    connect(ComboBox1, &QComboBox::activated, this, [this](int index) {
        // A choice is written at once; closing the list ends the edit.
        if (InPlaceProperty && index >= 0) {
            KeepTypedValue(*InPlaceProperty, FromQString(ComboBox1->itemText(index)));
            EndEdit(true);
        }
    });
}

void TMModemView::ShowColumns()
{
    for (int c = 0; c < kPropertyColumnCount; ++c)
        List_.ColumnShown[c] = ColumnItems[c]->isChecked();
    // The widths the person gave the columns stay; a column position that is new gets its
    // initial width.
    const int before = DrawGrid1->ColCount();
    // With every column unchecked the grid still keeps one column.
    const int shown = std::max(1, List_.ShownColumnCount());
    DrawGrid1->SetColCount(shown);
    // Widths go by position, not by logical column. Going from 5 shown columns to 7 gives
    // positions 5 and 6 the widths 32 and 24 and leaves positions 0 to 4 as they are.
    for (int position = before; position < shown; ++position)
        DrawGrid1->SetColWidth(position, kInitialColumnWidths[static_cast<size_t>(position)]);
    ViewUpdate();
}

// Paints one cell from back to front: background, text, the choice arrow, then for categories the
// fold mark and the bar under the text. Row 0 is the header and returns early.
void TMModemView::DrawGrid1DrawCellBasic(QPainter& painter, int column, int row, const QRect& cell)
{
    QRect rect = cell;
    QFont font = DrawGrid1->font();
    const QFontMetrics plainMetrics(font);
    if (row == 0) {
        rect.setRight(rect.right() - 1);
        painter.fillRect(rect, QColor(240, 240, 240));
        painter.setPen(Qt::black);
        painter.setFont(font);
        // drawText takes the baseline, not the top of the text, so the ascent is added to the top
        // edge.
        painter.drawText(rect.left() + 3, rect.top() + 1 + plainMetrics.ascent(), ToQString(List_.GetHeaderText(column)));
        return;
    }
    const TMPropertyInfo* info = List_.RowAt(row);
    if (!info)
        return;
    // The grid counts shown columns only. Everything that depends on a column's meaning has to use
    // the logical number, while the category bar below uses the position.
    const int logical = List_.GetLogicalColumn(column);
    std::string text = TMPropertyList::CellText(*info, logical);
    QColor textColour = Qt::black;
    QColor background = Qt::white;
    bool arrow = false;
    if (info->IsCategory && logical == pcName) {
        font.setBold(true);
        font.setItalic(true);
    }
    if (info->Property) {
        // Bold marks a setting for which IsSyncNeeded is true.
        font.setBold(info->Property->IsSyncNeeded());
        // The value cell's colour tells what the present access level allows: green for editable,
        // yellow for readable, pink for hidden. A selected row skips this and is painted white on
        // dark green across its cells.
        if (!info->Selected && logical == pcValue) {
            switch (TMPropertyList::ValueCellKind(*info, GetAccessLevel())) {
            case TdValueCellKind::Editable: background = QColor(200, 255, 200); break;
            case TdValueCellKind::Readable: background = QColor(255, 255, 200); break;
            case TdValueCellKind::Hidden: background = QColor(255, 200, 255); break;
            }
        }
        if (info->Selected) {
            background = QColor(50, 150, 50);
            textColour = Qt::white;
        }
        // This is the same test by which OpenInPlaceEditor picks the combo box, so the arrow
        // appears just where a list would open. The two should change together.
        arrow = logical == pcValue && info->Property->GetChoices().Count() > 0;
    }
    painter.fillRect(rect, background);
    painter.setFont(font);
    painter.setPen(textColour);
    // Measured after bold and italic are set. The plain metrics would underestimate bold text and
    // let it run past the cell.
    const QFontMetrics metrics(font);
    // The 5 pixels are the 3 of the left margin and 2 kept free on the right.
    text = FitCellText(text, rect.width() - 5,
                       [&](const std::string& t) { return metrics.horizontalAdvance(ToQString(t)); });
    // Category text moves right by the mark's 16 pixels, so it starts at left + 19. This holds in
    // every column, though the mark itself is drawn in column 0 alone.
    const int x = info->IsCategory ? rect.left() + 3 + ImageMinus().width() : rect.left() + 3;
    painter.drawText(x, rect.top() + 1 + metrics.ascent(), ToQString(text));
    // QRect::right() is the last pixel inside the cell, hence the + 1. With right at 99 and an
    // arrow 9 wide, the arrow covers x from 91 to 99.
    if (arrow)
        painter.drawImage(rect.right() + 1 - ArrowDownImage().width(), rect.top(), ArrowDownImage());
    if (!info->IsCategory)
        return;
    int barLeft = rect.left();
    if (column == 0) {
        const TdPropertyCategory* category = List_.GetCategory(info->CategoryIndex);
        // A plus is shown only for a category that is found and folded; one that is not found gets
        // the minus.
        const QImage& mark = category && !category->Expanded ? ImagePlus() : ImageMinus();
        painter.drawImage(rect.left() + 1, rect.top() + 1, mark);
        barLeft = rect.left() + mark.width() + 1;
    }
    // The bar thins by one pixel per column. With bottom at 18, barBottom is 16 and barTop is 13 +
    // column: 3 pixels high in column 0, 2 in column 1, 1 in column 2, and nothing from column 3
    // on.
    const int barTop = rect.bottom() + 1 - 6 + column;
    const int barBottom = rect.bottom() + 1 - 3;
    if (barTop < barBottom) {
        // The bar and the grey point reach right + 1, one pixel outside the cell, so clipping to
        // the cell would cut them off.
        painter.setClipping(false);
        painter.fillRect(QRect(QPoint(barLeft, barTop), QPoint(rect.right() + 1, barBottom - 1)), QColor(100, 100, 255));
        painter.setPen(QColor(192, 192, 192));
        painter.drawPoint(rect.right() + 1, barTop);
    }
}

// Only hides the widgets. Whether an edit is open is told by InPlaceProperty, which the callers
// clear themselves.
void TMModemView::HideInPlaceEditors()
{
    ComboBox1->hide();
    MaskEdit1->hide();
}

// Mouse and keyboard both end here. No edit stays open across a click, because a header click or a
// folded category can change which row lies under the editor.
void TMModemView::CellClicked(int column, int row)
{
    HideInPlaceEditors();
    InPlaceProperty = nullptr;
    TMModem* modem = GetModem();
    if (row == 0) {
        List_.HeaderClicked(column, modem);
        // The header click may change the number of rows, so the grid takes the new count before
        // it is updated and painted.
        DrawGrid1->SetRowCount(List_.GridRowCount());
        ViewUpdate();
        DrawGrid1->Repaint();
        return;
    }
    TMPropertyInfo* info = List_.RowAt(row);
    if (!info)
        return;
    if (info->Property) {
        const bool valueCell = List_.GetColumnIndex(pcValue) == column;
        // Editing takes two steps. The first click on a value cell selects its row; a further one
        // on the same cell, now current and in a selected row, opens the editor if the access
        // level allows it. Clicks on other columns only select.
        if (valueCell && info->Selected && DrawGrid1->Col() == column && DrawGrid1->Row() == row) {
            if (TMPropertyList::CanEditInPlace(*info, GetAccessLevel()))
                OpenInPlaceEditor(column, row, info->Property);
        } else {
            List_.SelectRow(row, shiftState_.testFlag(Qt::ControlModifier), shiftState_.testFlag(Qt::ShiftModifier));
        }
    } else if (info->IsCategory && List_.GetColumnIndex(pcName) == column) {
        // Only the name column folds a category. The row count is set afterwards, since the
        // category's rows appear or disappear with it.
        List_.ToggleCategory(info->CategoryIndex, modem);
        DrawGrid1->SetRowCount(List_.GridRowCount());
    }
    DrawGrid1->Repaint();
}

void TMModemView::OpenInPlaceEditor(int column, int row, TMProperty* property)
{
    // An empty rectangle means there is no place to put an editor, so no edit starts and
    // InPlaceProperty stays null, as CellClicked left it.
    const QRect cell = DrawGrid1->CellRect(column, row);
    if (cell.isEmpty())
        return;
    const QRect place(cell.left() + 1, cell.top() + 1, cell.width() + 1, cell.height() + 1);
    InPlaceProperty = property;
    const TStringList& choices = property->GetChoices();
    if (choices.Count() > 0) {
        ComboBox1->clear();
        for (int i = 0; i < choices.Count(); ++i)
            ComboBox1->addItem(ToQString(choices[i]));
        // findText gives -1 when the present value is not among the choices. The box then shows no
        // choice, and EndEdit writes nothing as long as the index is below zero.
        ComboBox1->setCurrentIndex(ComboBox1->findText(ToQString(property->GetValue()), Qt::MatchExactly));
        ComboBox1->setGeometry(place);
        ComboBox1->show();
        ComboBox1->raise();
        ComboBox1->setFocus();
        ComboBox1->showPopup();
        return;
    }
    // A key is never put into an editor in clear: its edit starts empty and masks what is typed.
    const bool key = IsCryptoKeyId(property->GetWyxId());
    // The one line edit serves every property, so its echo mode is set on each opening; otherwise
    // the mode of the previous edit would remain.
    MaskEdit1->setEchoMode(key ? QLineEdit::Password : QLineEdit::Normal);
    MaskEdit1->setText(key ? QString() : ToQString(property->GetValue()));
    MaskEdit1->setGeometry(place);
    MaskEdit1->show();
    MaskEdit1->raise();
    MaskEdit1->setFocus();
}

// Closes the open edit, writing its text when accept is true and dropping it when false. Which
// editor is visible tells where the text comes from, so it has to be read before the editors are
// hidden.
void TMModemView::EndEdit(bool accept)
{
    if (InPlaceProperty) {
        TMProperty* property = InPlaceProperty;
        std::string text;
        bool write = false;
        if (accept) {
            if (MaskEdit1->isVisible()) {
                text = FromQString(MaskEdit1->text());
                // An empty key edit means nothing was typed: the stored key stays.
                write = !(IsCryptoKeyId(property->GetWyxId()) && text.empty());
            } else if (ComboBox1->isVisible() && ComboBox1->currentIndex() >= 0) {
                text = FromQString(ComboBox1->currentText());
                write = true;
            }
        }
        // The editor closes before a refusal is shown: the message's own loop finds no edit open.
        InPlaceProperty = nullptr;
        HideInPlaceEditors();
        // Clearing the hidden edit keeps a typed key from staying in the widget.
        MaskEdit1->clear();
        DrawGrid1->setFocus();
        // The local pointer is needed because InPlaceProperty is already null at this point.
        if (write)
            KeepTypedValue(*property, text);
    }
    DrawGrid1->Repaint();
}

// Returning true swallows the key, and returning false lets the editor handle it. Escape drops the
// edit in either editor.
bool TMModemView::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == MaskEdit1 || watched == ComboBox1) && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            EndEdit(false);
            return true;
        }
        // Enter is taken over for the line edit only. The combo box handles its own Enter, and its
        // choice arrives through the activated signal.
        if (watched == MaskEdit1 && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            EndEdit(true);
            return true;
        }
        if (watched == MaskEdit1 && InPlaceProperty && InPlaceProperty->IsAddressProperty()) {
            const QString typed = key->text();
            if (typed.isEmpty())
                return false;  // movement and other keys without a character
            // Backspace is passed as '\b' so that AcceptAddressKey can tell it from a typed
            // character. A character outside Latin-1 becomes 0. The selection flag goes along
            // because typing replaces selected text.
            const char c = key->key() == Qt::Key_Backspace ? '\b' : typed.at(0).toLatin1();
            if (!AcceptAddressKey(FromQString(MaskEdit1->text()), MaskEdit1->hasSelectedText(), c))
                return true;
        }
    }
    return TMObserverFrame::eventFilter(watched, event);
}

void TMModemView::ToolButtonGetSelectedClick()
{
    TMModem* modem = GetModem();
    if (!modem || !Network)
        return;
    // Only the selected values are read from the modem; the view update then shows the result on
    // the page.
    GetSelectedValues(*Network, *modem, List_.SelectedValues());
    ViewUpdate();
}

void TMModemView::ToolButtonSendSelectedClick()
{
    TMModem* modem = GetModem();
    if (!modem || !Network)
        return;
    // ShowNotice, when set, replaces the message box. The fallback is modal, so the sending code
    // continues only after the person closes it.
    TNoticeFunction notice = ShowNotice;
    if (!notice)
        notice = [this](const std::string& caption, const std::string& text, const std::string& details) {
            QMessageBox box(QMessageBox::Warning, ToQString(caption), ToQString(text), QMessageBox::Ok, this);
            box.setObjectName("NoticeForm");
            box.setDetailedText(ToQString(details));
            box.exec();
        };
    // Unlike the reading above, this passes all the rows together with the access level, so the
    // choice of what to send is made in SendSelectedValues.
    SendSelectedValues(*Network, *modem, List_.Rows, GetAccessLevel(), notice);
    DrawGrid1->Repaint();
}

}  // namespace wyx
