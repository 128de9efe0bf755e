// The traffic page: the comm module's log in colour.

#include "setup/FrameCommNetworkView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

#include "foundation/Dialogs.h"
#include "platform/Convert.h"
#include "model/MNetwork.h"
#include "setup/UpDown.h"
#include "ui_common/QtText.h"

namespace wyx {

namespace {

// Shows a comm module's traffic log as coloured lines in a read-only text box. Reload rebuilds the
// box from the end of the log, while ViewUpdate appends what came since and cuts old lines from
// the top. Both keep NextLogIndex and droppedSeen_ in step with the log, which can lose lines at
// its front between two updates. Both also do nothing while the page is hidden or has no network.
// The colours here hold blue in the high byte and red in the low one, so 0xFF0000 is blue.
constexpr uint32_t kBlue = 0xFF0000;
constexpr uint32_t kGreen = 0x008000;
constexpr uint32_t kNavy = 0x800000;
constexpr uint32_t kOlive = 0x008080;
constexpr uint32_t kBlack = 0;

QColor FromTColor(uint32_t colour)
{
    // The bytes are taken from low to high as red, green and blue: 0x008080 gives red 128, green
    // 128, blue 0, which is olive.
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF));
}

bool Starts(const std::string& text, size_t at, const char* prefix)
{
    // A text shorter than the prefix compares as unequal. The position may equal the text's length
    // but not exceed it, or compare throws.
    return text.compare(at, std::char_traits<char>::length(prefix), prefix) == 0;
}

}  // namespace

uint32_t TMCommNetworkView::LineColour(const std::string& line)
{
    // The kind follows the time of day and one blank.
    const size_t blank = line.find(' ');
    // In "12:00:01 OUT: x" the blank is at 8, so the kind is looked for at 9. A line without a
    // blank is tested from its start.
    const size_t at = blank == std::string::npos ? 0 : blank + 1;
    // "OUTPACKET:" before "OUT:", "INPACKET:" before "IN:": the longer prefix wins.
    if (Starts(line, at, "OUTPACKET:"))
        return kNavy;
    if (Starts(line, at, "INPACKET:"))
        return kOlive;
    if (Starts(line, at, "OUT:"))
        return kBlue;
    if (Starts(line, at, "IN:"))
        return kGreen;
    // The comm module notes what it sends and receives as plain lines: shown like packets.
    if (Starts(line, at, "Sending RAW packet:") || Starts(line, at, "Sending text:"))
        return kNavy;
    if (Starts(line, at, "Received RAW packet:") || Starts(line, at, "Received text:"))
        return kOlive;
    return kBlack;
}

TMCommNetworkView::TMCommNetworkView(QWidget* owner) : TMNetworkView(owner)
{
    setObjectName("MCommNetworkView");
    resize(410, 320);
    PanelClear = new QWidget(this);
    PanelClear->setObjectName("PanelClear");
    auto* lines = new QLabel("Lines", PanelClear);
    EditLines = new QLineEdit("1000", PanelClear);
    EditLines->setObjectName("EditLines");
    EditLines->setMaximumWidth(80);
    UpDown1 = new TUpDown(PanelClear);
    UpDown1->setObjectName("UpDown1");
    UpDown1->SetRange(0, 10000);
    UpDown1->SetIncrement(100);
    UpDown1->SetAssociate(EditLines);
    UpDown1->SetPosition(1000);
    ButtonClear = new QPushButton("Clear", PanelClear);
    ButtonClear->setObjectName("ButtonClear");
    lines->setBuddy(EditLines);
    auto* top = new QHBoxLayout(PanelClear);
    top->setContentsMargins(4, 2, 4, 2);
    top->addWidget(lines);
    top->addWidget(EditLines);
    top->addWidget(UpDown1);
    top->addWidget(ButtonClear);
    top->addStretch(1);

    RichEdit1 = new QTextEdit(this);
    RichEdit1->setObjectName("RichEdit1");
    RichEdit1->setReadOnly(true);
    RichEdit1->setLineWrapMode(QTextEdit::NoWrap);
    RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont font("Tahoma");
    font.setPixelSize(11);
    RichEdit1->setFont(font);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(PanelClear);
    layout->addWidget(RichEdit1, 1);

    connect(ButtonClear, &QPushButton::clicked, this, [this] { ButtonClearClick(); });
    // textEdited fires for typing but not for setText, so the up-down control needs its own
    // connection below.
    connect(EditLines, &QLineEdit::textEdited, this, [this] { EditLinesChange(); });
    connect(UpDown1, &TUpDown::Click, this, [this](int) { EditLinesChange(); });
}

TMCommNetworkView::~TMCommNetworkView() = default;

void TMCommNetworkView::SetSubject(const std::string& objectId)
{
    TMNetworkView::SetSubject(objectId);
    RichEdit1->clear();
    // The index belongs to the former network's log and would skip lines in the new one.
    NextLogIndex = 0;
    Reload();
}

bool TMCommNetworkView::LineLimit(int& limit)
{
    bool ok = false;
    // On failure toInt leaves 0 in limit, so callers must look at the result before using it. Zero
    // itself is accepted, negative numbers are not.
    limit = EditLines->text().trimmed().toInt(&ok);
    if (!ok || limit < 0) {
        ShowErrorBox("'" + FromQString(EditLines->text()) + "' is not a valid integer value");
        return false;
    }
    return true;
}

void TMCommNetworkView::AppendLine(const std::string& line)
{
    QTextCursor cursor(RichEdit1->document());
    cursor.movePosition(QTextCursor::End);
    // An empty document already has one empty block. Without this test the box would begin with a
    // blank line.
    if (!RichEdit1->document()->isEmpty())
        cursor.insertBlock();
    QTextCharFormat format;
    // The line is trimmed before its colour is chosen, because a leading blank would be taken for
    // the one that follows the time.
    format.setForeground(FromTColor(LineColour(Trim(line))));
    cursor.insertText(ToQString(Trim(line)), format);
}

void TMCommNetworkView::ScrollToBottom()
{
    RichEdit1->verticalScrollBar()->setValue(RichEdit1->verticalScrollBar()->maximum());
}

void TMCommNetworkView::Reload()
{
    TMNetwork* network = GetNetwork();
    if (!isVisible() || !network)
        return;
    int limit = 0;
    if (!LineLimit(limit))
        return;
    RichEdit1->clear();
    const auto& log = network->GetComm()->TrafficLog;
    const int n = static_cast<int>(log.size());
    // With a log shorter than the limit the start would be negative, so it is held at 0 and the
    // whole log is shown.
    for (int i = std::max(0, n - limit + 1); i < n; ++i)
        AppendLine(log[static_cast<size_t>(i)]);
    NextLogIndex = n;
    // The count is noted together with the index, so that the next ViewUpdate subtracts only lines
    // dropped after this point.
    droppedSeen_ = network->GetComm()->TrafficLogDropped;
    ScrollToBottom();
}

void TMCommNetworkView::ViewUpdate()
{
    TMNetwork* network = GetNetwork();
    if (!isVisible() || !network)
        return;
    int limit = 0;
    if (!LineLimit(limit))
        return;
    const TWYXCommModule* comm = network->GetComm();
    // Lines the log's length limit took from its front since the last update moved the rest.
    const uint64_t dropped = comm->TrafficLogDropped - droppedSeen_;
    droppedSeen_ = comm->TrafficLogDropped;
    // With NextLogIndex at 500 and 30 lines dropped, the first line not shown is now at 470. If
    // more lines were dropped than had been shown, the index stops at 0.
    NextLogIndex = static_cast<int>(std::max<int64_t>(0, NextLogIndex - static_cast<int64_t>(dropped)));
    const auto& log = comm->TrafficLog;
    const int n = static_cast<int>(log.size());
    for (int i = NextLogIndex; i < n; ++i)
        AppendLine(log[static_cast<size_t>(i)]);
    NextLogIndex = n;
    QTextDocument* document = RichEdit1->document();
    // The box may grow a fifth beyond the limit before it is cut, so that not every new line costs
    // a removal. With a limit of 1000 nothing happens up to 1200 blocks; at 1201 the first 201 are
    // removed and 1000 stay.
    if (document->blockCount() > static_cast<int>(limit * 1.2)) {
        QTextCursor cursor(document);
        cursor.movePosition(QTextCursor::Start);
        cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, document->blockCount() - limit);
        cursor.removeSelectedText();
    }
    ScrollToBottom();
}

void TMCommNetworkView::ButtonClearClick()
{
    if (TMNetwork* network = GetNetwork()) {
        network->GetComm()->TrafficLog.clear();
        // Reload may return early, for example on a hidden page, and the index must not point past
        // the emptied log.
        NextLogIndex = 0;
    }
    Reload();
    ViewUpdate();
}

void TMCommNetworkView::EditLinesChange()
{
    // A field emptied to type a new number is no mistake yet.
    if (EditLines->text().trimmed().isEmpty())
        return;
    Reload();
}

}  // namespace wyx
