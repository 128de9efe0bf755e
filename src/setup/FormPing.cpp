// The connection tests window.

#include "setup/FormPing.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTextCursor>
#include <QTimer>
#include <algorithm>

#include "foundation/DebugLog.h"
#include "foundation/Dialogs.h"
#include "model/MModem.h"
#include "model/MNetwork.h"
#include "operations/PingTests.h"
#include "operations/WYXOperations.h"
#include "platform/Exception.h"
#include "setup/ModalRunner.h"
#include "setup/UpDown.h"
#include "ui_FormPing.h"
#include "ui_common/NestedLoop.h"
#include "ui_common/QtText.h"

namespace wyx {

namespace {

// The log display shows one line per line break.
QString DisplayText(const std::string& line)
{
    // The pair must be replaced before the lone carriage return: "a\r\nb" then gives two lines,
    // while the reverse order would turn the pair into two breaks and show an empty line between.
    QString text = ToQString(line);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

}  // namespace

// Hands a thread's lines and its end to the window as queued calls: the thread never waits for
// the GUI thread. The window outlives every thread it made (its destructor joins them), and Qt
// drops the calls still queued when the window goes.
class TPingForm::TReportSink : public ITestThreadReport {
public:
    // The id travels with each call, so the window can tell a late call of an earlier test from
    // one of the current test.
    TReportSink(TPingForm* form, uint64_t id) : form_(form), id_(id) {}

    void ReportLine(const std::string& line) override
    {
        // The call captures the form, the id and a copy of the line, not the sink, so it stays
        // valid after the sink and the caller's string are gone.
        QMetaObject::invokeMethod(
            form_, [form = form_, id = id_, line] { form->ShowThreadReport(id, line); }, Qt::QueuedConnection);
    }
    void TestEnded(const std::string& failure) override
    {
        QMetaObject::invokeMethod(
            form_, [form = form_, id = id_, failure] { form->TestThreadTerminated(id, failure); },
            Qt::QueuedConnection);
    }

private:
    TPingForm* form_;
    uint64_t id_;
};

TPingForm::TPingForm(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::PingForm>())
{
    ui->setupUi(this);
    setObjectName("PingForm");
    PageControlTests = ui->PageControlTests;
    LabeledEditCount = ui->LabeledEditCount;
    EditAddress = ui->EditAddress;
    ComboBoxModemlist = ui->ComboBoxModemlist;
    UpDown1 = ui->UpDown1;
    Label1 = ui->Label1;
    LabeledEditAllModemsRetryCount = ui->LabeledEditAllModemsRetryCount;
    CheckBox1 = ui->CheckBox1;
    ButtonStartTesting = ui->ButtonStartTesting;
    ButtonStopTesting = ui->ButtonStopTesting;
    ComboBoxSendMode = ui->ComboBoxSendMode;
    MemoState = ui->MemoState;
    Button2 = ui->Button2;
    ButtonClear = ui->ButtonClear;
    ButtonPrintAll = ui->ButtonPrintAll;
    Button1 = ui->Button1;

    // The pattern also accepts an empty box, so the code that reads these boxes has to deal with
    // empty text itself.
    auto* digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
    for (QLineEdit* edit : {LabeledEditCount, EditAddress, LabeledEditAllModemsRetryCount})
        edit->setValidator(digits);
    // The items must stay in the order of TdSendMode, because CreateTestThread compares the list's
    // index with those values.
    ComboBoxSendMode->addItems({"OFFLINE - Send Immediately", "ONLINE - Send with Data", "Use network setting"});
    ComboBoxSendMode->setCurrentIndex(smOffline);
    MemoState->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // The arrows step a position around the middle of three, which tells up from down.
    UpDown1->SetRange(0, 2);
    UpDown1->SetPosition(1);

    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(500);
    EditCopy1 = new QAction(QStringLiteral("&Copy"), this);
    EditCopy1->setObjectName("EditCopy1");
    EditCopy1->setShortcut(QKeySequence::Copy);
    addAction(EditCopy1);

    connect(ButtonStartTesting, &QPushButton::clicked, this, [this] { ButtonStartTestingClick(); });
    connect(ButtonStopTesting, &QPushButton::clicked, this, [this] { ButtonStopTestingClick(); });
    connect(EditAddress, &QLineEdit::textChanged, this, [this] { EditAddressChange(); });
    connect(LabeledEditCount, &QLineEdit::textChanged, this, [this] { EditAddressChange(); });
    connect(ComboBoxModemlist, &QComboBox::activated, this, [this] { ComboBoxModemlistSelect(); });
    // Position 2 means up and 0 means down. Going back to 1 first leaves room for a step in either
    // direction at the next click.
    connect(UpDown1, &TUpDown::Click, this, [this](int position) {
        UpDown1->SetPosition(1);
        UpDown1Click(position > 1);
    });
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    connect(EditCopy1, &QAction::triggered, this, [] {
        QWidget* focused = QApplication::focusWidget();
        if (auto* edit = qobject_cast<QLineEdit*>(focused))
            edit->copy();
        else if (auto* memo = qobject_cast<QPlainTextEdit*>(focused))
            memo->copy();
    });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(ButtonClear, &QPushButton::clicked, this, [this] { ButtonClearClick(); });
    connect(ButtonPrintAll, &QPushButton::clicked, this, [this] { ButtonPrintAllClick(); });
    // Closing a visible dialog goes through reject to done, so this button also reaches FormClose.
    connect(Button1, &QPushButton::clicked, this, [this] { close(); });

    AddLogLine(PingLogDateTime() + " Test log started.");
}

// All threads are asked to stop before the first is waited for, so they wind down side by side and
// the total wait is not the sum of their last reads.
TPingForm::~TPingForm()
{
    Timer1->stop();
    for (TRunningTest& run : threads_)
        run.Thread->RequestStop();
    for (TRunningTest& run : threads_)
        run.Thread->Stop();
    threads_.clear();
}

// A null modem leaves the id empty, and Execute then keeps whatever the address box holds.
void TPingForm::SetModem(TMModem* modem) { modemId_ = modem ? modem->ObjectId : std::string(); }

bool TPingForm::TimerActive() const { return Timer1->isActive(); }

void TPingForm::Execute()
{
    if (!network_)
        return;
    FillModemList();
    // Setting the text from code leaves the box unmodified, so EditAddressChange returns at once
    // and does not validate it.
    if (TMModem* modem = modemId_.empty() ? nullptr : network_->FindModem(modemId_))
        EditAddress->setText(QString::number(static_cast<uint16_t>(modem->GetAddress())));
    // The snapshot is taken before a test can change the send mode. CreateTestThread reloads it
    // for the network's own setting, and FormClose uses it to put the connection back.
    keptConnection_ = network_->GetComm()->ToText();
    ExecModal(*this);
}

// The history keeps the line as it came and only the display gets the converted form, so
// ButtonPrintAllClick can rebuild the log after the display was cleared.
void TPingForm::AddLogLine(const std::string& line)
{
    history_.push_back(line);
    MemoState->appendPlainText(DisplayText(line));
}

void TPingForm::FillModemList()
{
    ComboBoxModemlist->clear();
    if (!network_)
        return;
    // The address is stored as item data because EditAddressChange and ComboBoxModemlistSelect
    // translate between list entry and address through it.
    for (const auto& modem : network_->GetModems())
        ComboBoxModemlist->addItem(ToQString(modem->GetName()), static_cast<uint16_t>(modem->GetAddress()));
    if (ComboBoxModemlist->currentIndex() < 0 && ComboBoxModemlist->count() > 0)
        ComboBoxModemlist->setCurrentIndex(0);
}

int TPingForm::PolledIdChoice() const
{
    if (ui->RadioGroupPolledIdsItem0->isChecked())
        return picSerialNumber;
    if (ui->RadioGroupPolledIdsItem1->isChecked())
        return picRssi;
    if (ui->RadioGroupPolledIdsItem2->isChecked())
        return picCombinedDiagnostics;
    return -1;
}

// Finds nothing while currentId_ is 0, since the ids given out start at 1.
TMTestThread* TPingForm::CurrentThread()
{
    for (TRunningTest& run : threads_)
        if (run.Id == currentId_)
            return run.Thread.get();
    return nullptr;
}

// ---- starting and stopping ----

void TPingForm::ButtonStartTestingClick()
{
    ButtonStartTesting->setEnabled(false);
    // A thread stopped earlier may still finish a read on the network's comm module.
    WaitForThreads();
    bool started = false;
    // A test that returns false and one that throws end the same way: the start button comes back
    // and the log says aborted. Exceptions from CreateTestThread and StartCurrentThread are shown
    // here.
    try {
        switch (PageControlTests->currentIndex()) {
        case ppPing:
            started = StartPingTest();
            break;
        case ppLocalStatus:
            started = StartLocalStatusTest();
            break;
        case ppRadioConnections:
            started = StartRadioConnectionTest();
            break;
        default:
            ShowErrorBox("Unknown tab sheet page");
            break;
        }
    } catch (const std::exception& e) {
        ShowErrorBox(e.what());
        started = false;
    }
    if (started) {
        ButtonStopTesting->setEnabled(true);
        return;
    }
    ButtonStartTesting->setEnabled(true);
    AddLogLine(PingLogDateTime() + " " + TMTestThread::GetTestName(testType_) + " aborted");
}

bool TPingForm::StartPingTest()
{
    // The type is set before the checks so that the aborted line names this test even when no
    // thread was made.
    testType_ = ttPing;
    if (EditAddress->text().isEmpty() || LabeledEditCount->text().isEmpty()) {
        ShowErrorBox("Address and Ping Count must have values");
        return false;
    }
    // The thread exists from here but runs only after StartCurrentThread, so its values can be set
    // without locking.
    TMTestThread& thread = CreateTestThread(ttPing);
    thread.SetCount(static_cast<uint16_t>(PingNumber(FromQString(LabeledEditCount->text()), 1)));
    thread.SetAddress(static_cast<uint16_t>(PingNumber(FromQString(EditAddress->text()), 1)));
    StartCurrentThread();
    return true;
}

bool TPingForm::StartLocalStatusTest()
{
    testType_ = ttLocalStatus;
    std::string error;
    if (!ConnectMaster(network_, error, [this](const std::string& line) { AddLogLine(line); })) {
        AddLogLine(" Connection failed ");
        return false;
    }
    CreateTestThread(ttLocalStatus).SetCount(0);
    StartCurrentThread();
    return true;
}

// Checks that the modem on the line is the network's master before anything is polled. The order
// is connect, read the serial number, compare, build the list, and only then create the thread, so
// a failed check leaves no thread to undo.
bool TPingForm::StartRadioConnectionTest()
{
    testType_ = CheckBox1->isChecked() ? ttCustomConnection : ttRadioConnection;
    const TPingLog log = [this](const std::string& line) { AddLogLine(line); };
    std::string error;
    if (!ConnectMaster(network_, error, log)) {
        AddLogLine(error);
        return false;
    }
    if (!network_) {
        AddLogLine("Network not set");
        return false;
    }
    AddLogLine("Detecting connected modem");
    std::string serial;
    try {
        // This read runs on the GUI thread and uses the same comm module as the tests. That works
        // because ButtonStartTestingClick waited for the earlier threads first.
        TWYXOperations operations(network_->GetComm());
        serial = operations.GetSerialNumber().Value;
    } catch (const Exception& e) {
        AddLogLine(e.what());
        return false;
    }
    TMModem* master = network_->GetMaster();
    if (serial != master->GetSerial()) {
        AddLogLine("Master modem " + master->GetName() + " must be connected");
        return false;
    }
    const uint16_t polledId = PolledIdOfChoice(PolledIdChoice());
    const TdModemConnectionInfoVector list = BuildPollList(network_, testType_ == ttCustomConnection, log);
    TMTestThread& thread = CreateTestThread(testType_);
    thread.SetPollList(list);
    thread.SetCount(static_cast<uint16_t>(PingNumber(FromQString(LabeledEditAllModemsRetryCount->text()), 0)));
    thread.SetPolledIDs({polledId});
    StartCurrentThread();
    return true;
}

// Applies the chosen send mode, registers a new thread as the current one and starts the timer,
// but does not start the thread. The caller fills in the test's values and then calls
// StartCurrentThread. No other thread may be using the comm module at this point.
TMTestThread& TPingForm::CreateTestThread(int32_t testType)
{
    if (!network_)
        throw Exception("Network not set");
    TWYXCommModule* comm = network_->GetComm();
    // The network setting reloads the whole kept connection, which also undoes the mode an earlier
    // test set. The other two choices change nothing but the Online flag.
    switch (ComboBoxSendMode->currentIndex()) {
    case smNetworkSetting:
        comm->Load(keptConnection_);
        break;
    case smOnline:
        comm->Online = true;
        break;
    default:
        comm->Online = false;
        break;
    }
    TRunningTest run;
    // Ids only grow and are not reused, so a late call cannot be mistaken for one of a newer test.
    run.Id = ++nextId_;
    // The sink lives on the heap because the thread keeps its plain pointer, which must stay valid
    // when the entry moves into or within the vector.
    run.Sink = std::make_unique<TReportSink>(this, run.Id);
    run.Thread = std::make_unique<TMTestThread>(testType, comm);
    run.Thread->SetReport(run.Sink.get());
    currentId_ = run.Id;
    threads_.push_back(std::move(run));
    AddLogLine(PingLogDateTime() + " " + TMTestThread::GetTestName(testType) + " Started");
    Timer1->start();
    finished_ = false;
    lastFailed_ = false;
    return *threads_.back().Thread;
}

// Starts the thread that CreateTestThread just added, which is the last entry. If that fails, the
// registration is undone and a new exception goes up to ButtonStartTestingClick.
void TPingForm::StartCurrentThread()
{
    try {
        threads_.back().Thread->Start();
    } catch (const std::exception& e) {
        DebugLog(std::string("The connection test could not start: ") + e.what());
        threads_.pop_back();
        currentId_ = 0;
        finished_ = true;
        // With no current test, the next tick would log the test as finished although it never
        // ran.
        Timer1->stop();
        AddLogLine("Couldn't create test thread");
        throw Exception("src/setup/FormPing.cpp " + std::to_string(__LINE__) + "Couldn't create thread");
    }
}

// Does not wait for the thread. A new test may be requested at once, and the start handler does
// the waiting.
void TPingForm::ButtonStopTestingClick()
{
    StopTestThread();
    ButtonStartTesting->setEnabled(true);
    ButtonStopTesting->setEnabled(false);
}

// Only asks the thread to stop and detaches it from the display; the entry stays in threads_ until
// its end arrives. A second call does nothing, so hideEvent and FormClose can both call it and the
// log gets one line.
void TPingForm::StopTestThread()
{
    if (currentId_ == 0)
        return;
    if (!finished_) {
        if (TMTestThread* thread = CurrentThread())
            thread->RequestStop();
        AddLogLine(PingLogDateTime() + " Test Thread Terminated");
    }
    // Cleared only after CurrentThread was used, which looks the thread up by this id. From here
    // on ShowThreadReport drops the lines still queued.
    currentId_ = 0;
    finished_ = true;
}

void TPingForm::WaitForThreads()
{
    if (threads_.empty())
        return;
    for (TRunningTest& run : threads_)
        run.Thread->RequestStop();
    DebugLog("Waiting for a stopped connection test to end");
    // The threads' ends arrive as queued calls; what the person does meanwhile waits.
    TNestedLoopScope nested;
    QEventLoop loop;
    // TestThreadTerminated quits this loop once threads_ is empty. With two threads left, the
    // first end only removes its entry and the second ends the wait. An end cannot slip by before
    // exec, because queued calls run only when events are processed on this thread.
    waitLoop_ = &loop;
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    waitLoop_ = nullptr;
    // The loop also ends when the application quits: then the threads are joined here, which
    // cannot hang because they never wait for the GUI thread.
    for (TRunningTest& run : threads_)
        run.Thread->Stop();
    threads_.clear();
}

// ---- what the threads hand over ----

void TPingForm::ShowThreadReport(uint64_t id, const std::string& line)
{
    // After test 3 is stopped, currentId_ is 0 and later 4, so a queued line with id 3 matches
    // neither and is dropped.
    if (id == currentId_ && !finished_)
        AddLogLine(line);
}

void TPingForm::TestThreadTerminated(uint64_t id, const std::string& failure)
{
    // The entry can be gone already, when WaitForThreads joined and cleared the threads itself
    // after the application quit.
    auto it = std::find_if(threads_.begin(), threads_.end(), [id](const TRunningTest& run) { return run.Id == id; });
    if (it != threads_.end()) {
        it->Thread->Stop();  // its body has returned: the join is immediate
        threads_.erase(it);
    }
    // A stopped thread that ends after a newer test began leaves that test's display alone.
    if (id == currentId_ || (currentId_ == 0 && id == nextId_)) {
        lastFailed_ = !failure.empty();
        const std::string name = TMTestThread::GetTestName(testType_);
        if (lastFailed_)
            AddLogLine(PingLogDateTime() + " " + name + " ended by an error: " + failure);
        else
            AddLogLine(PingLogDateTime() + " " + name + " finished");
        AddLogLine("");
        finished_ = true;
        currentId_ = 0;
        ButtonStartTesting->setEnabled(true);
        ButtonStopTesting->setEnabled(false);
    }
    // Checked for every end, also one that leaves the display alone, or the waiting loop would not
    // return.
    if (threads_.empty() && waitLoop_)
        waitLoop_->quit();
}

// While a test runs, each tick adds a star to the last shown line, about six in three seconds. The
// stars bypass AddLogLine and so are not in the history. The first tick after the end logs the
// outcome and stops the timer.
void TPingForm::Timer1Timer()
{
    if (currentId_ != 0 && !finished_) {
        QTextCursor cursor(MemoState->document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(QStringLiteral("*"));
        return;
    }
    AddLogLine(TMTestThread::GetTestName(testType_) + (lastFailed_ ? " failed" : " finished"));
    Timer1->stop();
}

// ---- the ping page's inputs ----

void TPingForm::EditAddressChange()
{
    // Only typing marks the box as modified and setText clears the mark, so the texts set by
    // Execute and ComboBoxModemlistSelect do not come back through here.
    if (!EditAddress->isModified())
        return;
    DebugLog("EditAddress Change, Modified is true");
    ButtonStartTesting->setEnabled(false);
    Label1->setText(QString());
    Label1->setVisible(true);
    uint16_t address = 0;
    const std::string problem =
        CheckPingInputs(FromQString(EditAddress->text()), FromQString(LabeledEditCount->text()), address);
    if (!problem.empty()) {
        Label1->setText(ToQString(problem));
        return;
    }
    // Takes the first modem with the typed address. With addresses 1, 20 and 300, typing 300
    // selects index 2, while 30 leaves -1, which clears the selection and keeps the typed text.
    int index = -1;
    for (int i = 0; i < ComboBoxModemlist->count() && index < 0; ++i)
        if (ComboBoxModemlist->itemData(i).toUInt() == address)
            index = i;
    ComboBoxModemlist->setCurrentIndex(index);
    ComboBoxModemlistSelect();
    ButtonStartTesting->setEnabled(true);
}

void TPingForm::ComboBoxModemlistSelect()
{
    DebugLog("ComboBox Select");
    const int index = ComboBoxModemlist->currentIndex();
    if (index >= 0)
        EditAddress->setText(QString::number(ComboBoxModemlist->itemData(index).toUInt()));
}

// Steps through the list and wraps at both ends: with three modems, up from 2 gives 0 and down
// from 0 gives 2. Without a selection, up starts at the first and down at the last. An empty list
// leaves the address unchanged.
void TPingForm::UpDown1Click(bool up)
{
    DebugLog("UpDown Click");
    if (modemListGuard_)
        return;
    modemListGuard_ = true;
    const int count = ComboBoxModemlist->count();
    if (count > 0) {
        const int current = ComboBoxModemlist->currentIndex();
        int next = current < 0 ? (up ? 0 : count - 1) : (up ? current + 1 : current - 1);
        if (next >= count)
            next = 0;
        if (next < 0)
            next = count - 1;
        ComboBoxModemlist->setCurrentIndex(next);
    }
    ComboBoxModemlistSelect();
    modemListGuard_ = false;
}

// ---- the log ----

void TPingForm::Button2Click()
{
    MemoState->setFocus();
    MemoState->selectAll();
    MemoState->copy();
}

// Clears only the display; the history stays for ButtonPrintAllClick.
void TPingForm::ButtonClearClick() { MemoState->clear(); }

void TPingForm::ButtonPrintAllClick()
{
    // Without clearing first, the lines already shown would appear twice.
    MemoState->clear();
    for (const std::string& line : history_)
        MemoState->appendPlainText(DisplayText(line));
}

// ---- showing and closing ----

void TPingForm::showEvent(QShowEvent* event)
{
    // The log display starts empty at each showing, while earlier lines remain in the history.
    MemoState->clear();
    QDialog::showEvent(event);
}

void TPingForm::hideEvent(QHideEvent* event)
{
    // Also stops the test when the window is hidden without passing through done. It does not wait
    // for the thread.
    StopTestThread();
    QDialog::hideEvent(event);
}

void TPingForm::done(int result)
{
    // Must come before the base call, which hides the dialog and ends its modal loop. Execute
    // therefore returns only after the threads have ended and the connection is restored.
    FormClose();
    QDialog::done(result);
}

void TPingForm::FormClose()
{
    StopTestThread();
    // The connection settings go back only once no thread uses the comm module any more.
    WaitForThreads();
    Timer1->stop();
    // The kept text is empty until Execute has taken a snapshot, and then there is nothing to
    // restore.
    if (network_ && !keptConnection_.empty())
        network_->GetComm()->Load(keptConnection_);
}

}  // namespace wyx
