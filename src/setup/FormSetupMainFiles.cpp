// The main window's system files: loading a file into a new system, saving and exporting the
// system, with the work in a worker thread while the window stays responsive.

#include <QFileDialog>
#include <QFileInfo>
#include <QStackedWidget>
#include <cerrno>

#include "files/MXMLThread.h"
#include "files/OlderSystemFiles.h"
#include "files/XMLUtility.h"
#include "foundation/DebugLog.h"
#include "foundation/Dialogs.h"
#include "foundation/Files.h"
#include "foundation/ObjectId.h"
#include "foundation/Paths.h"
#include "foundation/XMLFile.h"
#include "model/MModem.h"
#include "model/MNetwork.h"
#include "model/MProgress.h"
#include "model/MSystem.h"
#include "platform/Exception.h"
#include "platform/FileError.h"
#include "setup/FormSetupMain.h"
#include "setup/FrameToDoView.h"
#include "setup/FrameTreeSystemView.h"
#include "ui_FormSetupMain.h"
#include "ui_common/CommandTable.h"
#include "ui_common/NestedLoop.h"
#include "ui_common/QtText.h"

namespace wyx {

namespace {

// Backs the main window's open, save and export commands. Opening asks about unsaved changes,
// empties the current system, picks a reader from the file's extension and shows the result; a
// failed read leaves an empty system and passes the exception on. Saving and exporting share
// SaveSystem, where the filter index of SaveDialog1 decides the format and the extension. Reading
// and writing the current format run in a worker thread while the window handles events, so
// pointers taken before such a wait or a dialog may be stale afterwards.
constexpr const char* kCurrentExtension = ".wqxd";
constexpr const char* kOldExtension = ".wqx";

// The text from the last "." on; empty when there is none.
std::string ExtensionWithDot(const std::string& fileName)
{
    // A dot before the last slash belongs to a folder: "/data.old/plant" has no extension, while
    // "/data.old/plant.wqx" gives ".wqx".
    const size_t slash = fileName.find_last_of('/');
    const size_t dot = fileName.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    return fileName.substr(dot);
}

// Swaps the extension, or adds one where there is none: "plant.wqx" is 9 characters, less 4 leaves
// "plant", and with ".wqxd" the result is "plant.wqxd"; a bare "plant" gives the same.
std::string ChangeExtension(const std::string& fileName, const std::string& extension)
{
    const std::string old = ExtensionWithDot(fileName);
    return fileName.substr(0, fileName.size() - old.size()) + extension;
}

// "desc|pattern|desc|pattern" as Qt's name filters: "desc (pattern pattern)". A description
// that already ends in its patterns keeps them once.
QStringList NameFilters(const std::string& filter)
{
    const QStringList parts = ToQString(filter).split(QLatin1Char('|'));
    QStringList filters;
    // Steps through description and pattern in pairs; a last part without a partner is dropped.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        // Qt separates patterns with spaces, so "*.wqx;*.wqxd" becomes "(*.wqx *.wqxd)".
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        const QString shown = QLatin1Char('(') + patterns + QLatin1Char(')');
        filters << (parts[i].endsWith(shown) ? parts[i] : parts[i] + QLatin1Char(' ') + shown);
    }
    return filters;
}

// The save dialog whose default suffix follows the chosen filter: a name typed without an
// extension gets the extension the file will be written with, so the dialog's question before
// overwriting asks about that file.
class TSuffixFollowsFilterDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;
    // The extension, with its dot, of a filter index (from 1).
    std::function<std::string(int filterIndex)> ExtensionOf;

    // Sets the suffix from the filter selected now. Without ExtensionOf the dialog keeps Qt's
    // behaviour, as for opening a file.
    void FollowFilter()
    {
        if (!ExtensionOf)
            return;
        // Qt counts filters from 0 and the dialog state from 1, so the second filter is passed on
        // as 2.
        const std::string extension = ExtensionOf(static_cast<int>(nameFilters().indexOf(selectedNameFilter())) + 1);
        setDefaultSuffix(ToQString(extension.starts_with('.') ? extension.substr(1) : extension));
    }
    // The filter may have changed since the dialog opened. The suffix must be set before the base
    // class accepts, because that is where Qt completes the typed name and asks about overwriting.
    void accept() override
    {
        FollowFilter();
        QFileDialog::accept();
    }
};

// The file dialog; see TSuffixFollowsFilterDialog for extensionOf.
bool RunFileDialog(QWidget* owner, TFileDialogState& state, bool save,
                   const std::function<std::string(int filterIndex)>& extensionOf = {})
{
    TSuffixFollowsFilterDialog dialog(owner, save ? QStringLiteral("Save As") : QStringLiteral("Open"),
                                      ToQString(state.InitialDir));
    dialog.ExtensionOf = extensionOf;
    dialog.setObjectName(save ? "SaveDialog1" : "OpenDialog1");
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // Kept for the whole call: the same list turns the stored index into a filter before the
    // dialog and the chosen filter back into an index after it.
    const QStringList filters = NameFilters(state.Filter);
    dialog.setNameFilters(filters);
    // An index outside the list leaves Qt's own choice of filter in place.
    if (state.FilterIndex >= 1 && state.FilterIndex <= filters.size())
        dialog.selectNameFilter(filters[state.FilterIndex - 1]);
    dialog.FollowFilter();
    if (!state.FileName.empty())
        dialog.selectFile(ToQString(state.FileName));
    // On cancel the state keeps its old file name and filter index, so callers must test the
    // result before using them.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    state.FileName = FromQString(dialog.selectedFiles().front());
    state.FilterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
    return true;
}

}  // namespace

// Built once and shared by the open and save dialogs. The order of its three entries is a rule: 1
// shows both extensions, 2 is the current format, 3 the old one. SaveSystem tests for 3 to write
// the old format, so a new entry must not shift these.
const std::string& TSetupMainForm::SystemFilter()
{
    static const std::string filter = std::string("Zorva WYX PC files|*") + kOldExtension + ";*" +
                                      kCurrentExtension + "|" + "Zorva Network Configuration file (*" +
                                      kCurrentExtension + ")|*" + kCurrentExtension + "|" +
                                      "Old Zorva Network File (*.wqx)|*.wqx";
    return filter;
}

// Starts the worker and handles window events, up to 10 ms a round, until it has ended. The
// caller's worker and progress objects live on its stack, so this must not return earlier. Other
// handlers can run during the wait; results are read from the worker's fields afterwards.
void TSetupMainForm::RunWorkerThread(MXMLThread& worker)
{
    worker.Start();
    TNestedLoopScope scope;
    worker.WaitFor([] { QCoreApplication::processEvents(QEventLoop::AllEvents, 10); });
}

// ---- loading: the reader follows the file name's extension ----

const std::map<std::string, TSetupMainForm::TSystemFileLoader>& TSetupMainForm::SystemFileLoaders()
{
    // Extensions with their dot, compared exactly (case matters); any other extension goes to
    // LoadOtherSystemFile.
    static const std::map<std::string, TSystemFileLoader> loaders = {
        {kCurrentExtension, &TSetupMainForm::LoadCurrentSystemFile},
        {kOldExtension, &TSetupMainForm::LoadFromWQX},
        {".wqs", &TSetupMainForm::LoadV10File},
        {".wqn", &TSetupMainForm::LoadV10File},
        {".wqm", &TSetupMainForm::LoadV10File},
        {".wqd", &TSetupMainForm::LoadV10File},
    };
    return loaders;
}

void TSetupMainForm::LoadOtherSystemFile(const std::string& fileName)
{
    throw Exception("Unknown file type: " + GetExtensionWithoutDot(fileName));
}

namespace {

// What the reader of the file refused, told once the system is shown.
void ShowLoadWarnings(const TMSystem& system)
{
    // Joins the warnings with line breaks into one message, so several refusals show one box; no
    // warnings show none.
    std::string text;
    for (const std::string& warning : system.GetMonitoringSettings()->GetLoadWarnings())
        text += (text.empty() ? "" : "\r\n") + warning;
    if (!text.empty())
        ShowWarningBox(text);
}

}  // namespace

// Empties the system before reading, then hands the file to the reader for its extension. The
// readers differ in how they deliver: LoadCurrentSystemFile puts a new system object in place,
// while the older formats fill the existing one.
void TSetupMainForm::LoadSystemFile(const std::string& fileName)
{
    TMSystem* current = GetCurrentSystem();
    current->Clear();
    current->Notify();
    ShowWelcomePage();
    try {
        const auto& loaders = SystemFileLoaders();
        // The lookup gives a member function pointer. An unlisted extension such as ".txt" gets
        // the fallback, whose exception takes the same path as a failed read.
        auto it = loaders.find(ExtensionWithDot(fileName));
        const TSystemFileLoader load = it != loaders.end() ? it->second : &TSetupMainForm::LoadOtherSystemFile;
        (this->*load)(fileName);
        // Fetched again because the reader may have replaced the system object, which would leave
        // the earlier pointer dangling.
        current = GetCurrentSystem();
        // Opens on the first network; a file without networks leaves the selection alone.
        if (current->GetNetworkCount() > 0)
            ui->MTreeSystemView1->Select(current->GetNetwork(0)->ObjectId, {});
        // A system just read has its to-do lists built as after any change.
        current->RequestNetworkCheck();
        ShowLoadWarnings(*current);
    } catch (const Exception&) {
        // Whatever the reader had filled in before it failed is dropped, so no half-read system
        // stays on screen.
        TMSystem* system = GetCurrentSystem();
        // A reader can throw while notifications are off; without this the views would not hear of
        // the clearing below.
        system->SetNotifyEnabled(true);
        system->Clear();
        system->Notify();
        // Passed on so that the caller still learns that the load failed.
        throw;
    }
}

// Reads into a separate system and swaps it in when complete. The window's System owns the result;
// until the swap the old object stays in place, so a failed read does not touch the views'
// attachment.
void TSetupMainForm::LoadCurrentSystemFile(const std::string& fileName)
{
    TMSystem* current = GetCurrentSystem();
    std::unique_ptr<TMSystem> loaded;
    {
        TMProgress progress(0, "Loading.");
        // Events are still handled while the worker reads, so the old system is kept from
        // notifying its views until the wait is over.
        current->SetNotifyEnabled(false);
        MXMLThread worker(fileName, &progress);
        RunWorkerThread(worker);
        current->SetNotifyEnabled(true);
        loaded = std::move(worker.LoadedSystem);
        // The worker has shown why; one message is enough.
        if (!loaded)
            throw EAlreadyReported("File loading botched.");
        // The views must let go before the assignment below, since that destroys the system they
        // are attached to.
        AttachSystemViews(nullptr);
        System = std::move(loaded);
        current = System.get();
        current->SetFileName(fileName);
        AttachSystemViews(current);
        // The to-do view is tied to an object ID, and the new system brings its own.
        ui->MToDoView1->SetSubject(current->ObjectId);
        progress.Complete("Finished.");
    }
    // The earlier call switched on the old object; this one is for the system that replaced it.
    // The notification follows once the progress display is gone.
    current->SetNotifyEnabled(true);
    current->Notify();
}

// Fills the existing system in place and in this thread, so its pointer stays valid. The tree is
// given the system again after its contents have changed, and then the other views are notified.
void TSetupMainForm::LoadFromWQX(const std::string& fileName)
{
    TMSystem* system = GetCurrentSystem();
    OlderSystemFiles::LoadFromWQX(*system, fileName);
    ui->MTreeSystemView1->SetSystem(system);
    system->SetNotifyEnabled(true);
    system->Notify();
}

// Shared by the four oldest extensions in the loader table. Like LoadFromWQX it fills the current
// system without replacing it.
void TSetupMainForm::LoadV10File(const std::string& fileName)
{
    TMSystem* system = GetCurrentSystem();
    OlderSystemFiles::LoadV10File(*system, fileName);
    ui->MTreeSystemView1->SetSystem(system);
    system->Notify();
}

// ---- saving ----

bool TSetupMainForm::SaveSystem(TMSystem* system, const std::string& fileName, bool stringWriter, bool save)
{
    // The steps run in a fixed order: settle the target and format, ask about replacing, build the
    // whole text in memory, then write it. A refusal or an error before the last step leaves the
    // file on disk untouched. False means nothing was saved, also when the person cancelled.
    if (!system)
        return false;
    SaveDialog1.Filter = SystemFilter();
    std::string target;
    // The name the person chose in the dialog (which asked before overwriting it), or the
    // system's own file.
    std::string confirmed = fileName;
    if (!fileName.empty()) {
        // The name decides the format here: ".wqx" stays in the old format, and any other
        // extension is saved in the current one.
        SaveDialog1.FilterIndex = ExtensionWithDot(fileName) == kOldExtension ? 3 : 2;
        // A system opened from "plant.wqs" gets index 2, so its target has another extension than
        // the name passed in. That difference is what triggers the replace question further down.
        target = ChangeExtension(fileName, ExtensionOfFilterIndex(SaveDialog1.FilterIndex));
    } else {
        const std::string& own = system->GetFileName();
        // A system without a file is offered under its own name in the working directory;
        // otherwise its file name is the path with the directory cut off the front.
        SaveDialog1.FileName = own.empty() ? system->GetName() : own.substr(ExtractDirectory(own).size());
        SaveDialog1.InitialDir = own.empty() ? Preferences.WorkingDir : ExtractDirectory(own);
        SaveDialog1.FilterIndex = 2;
        const auto& execute = ExecuteSaveDialog ? ExecuteSaveDialog : [this](TFileDialogState& state) {
            return RunFileDialog(this, state, true, ExtensionOfFilterIndex);
        };
        if (!execute(SaveDialog1))
            return false;
        confirmed = SaveDialog1.FileName;
        // The filter wins over a typed extension: "plant.wqx" chosen under filter 2 is still
        // written in the current format, with that format's extension.
        target = ChangeExtension(SaveDialog1.FileName, ExtensionOfFilterIndex(SaveDialog1.FilterIndex));
    }
    // A folder is never replaced by a file: the person chooses another name.
    if (QFileInfo(ToQString(target)).isDir()) {
        ShowErrorBox(target + " is a folder. The system was not saved: choose another name for the file.");
        return false;
    }
    // The extension follows the format, so the file written may be another than the one the
    // person chose or opened: an existing one is replaced only when the person says so.
    if (target != confirmed && QFileInfo::exists(ToQString(target)) &&
        !ConfirmYesNo(target.substr(ExtractDirectory(target).size()) + " already exists.\r\nDo you want to replace it?",
                      1))
        return false;

    bool result = false;
    {
        TMProgress progress(0, "Saving System");
        progress.SetPosition(0, "Generating content...");
        std::string content;
        std::string error;
        // The old format is built here, without the worker, because it may have to ask twice:
        // about the format itself and about values it cannot carry. Either refusal ends the save
        // before anything is written.
        if (SaveDialog1.FilterIndex == 3) {
            if (!ConfirmYesNo("You are saving an old-style WQX file. \r\nIt is recommended to save a new "
                              "WQXD file which fully supports all the new features of ZORVA WYX PC.\r\n"
                              "Click Yes to save using the old WQX format anyway, or No to abort."))
                return false;
            TXMLFile file;
            system->WriteWQX(file);
            std::vector<const TMNetwork*> networks;
            for (uint32_t i = 0; i < system->GetNetworkCount(); ++i)
                networks.push_back(system->GetNetwork(i));
            if (!OlderSystemFiles::ConfirmUncarriedValues(file, networks))
                return false;
            content = file.SaveToText();
        } else {
            MXMLThread worker(system, &progress);
            worker.UseStringWriter = stringWriter;
            RunWorkerThread(worker);
            // The worker has ended, so its text can be moved out instead of copied.
            content = std::move(worker.Text);
            error = worker.ErrorText;
        }
        progress.SetMax(1);
        if (!error.empty()) {
            DebugLog("SaveSystem: " + error);
            ShowErrorBox("Error occurred while creating file contents. File was not saved.");
            return false;
        }
        // Saving makes the target the system's own file and resets its modified state. Exporting
        // writes the text by another route and leaves both as they were.
        if (save) {
            progress.SetPosition(1, "Compressing and saving file...");
            XMLUtility::writeProtectedFile(target, content);
            // Reached after the write returns; if it throws, the system keeps its old name and
            // still counts as modified.
            system->SetFileName(target);
            if (SaveDialog1.FilterIndex == 3)
                system->MarkWQXSaved();
            system->ResetModified();
            result = true;
        } else {
            progress.SetPosition(1, "Exporting file...");
            result = SaveTextFileSafely(target, content);
            // Read at once, before the file queries below can overwrite errno.
            const int error = result ? 0 : errno;
            // A write-protected file has been reported; any other failure is told here, with the
            // system's reason (a full disk, a missing folder).
            const QFileInfo written(ToQString(target));
            const bool writeProtected =
                written.exists() &&
                !(written.permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther));
            if (!result && !writeProtected)
                ShowErrorBox(FileNotWrittenText(target, error));
        }
    }
    // Runs after a failed export too, but not after the early returns above. The progress display
    // has closed by now.
    system->RequestNetworkCheck();
    system->Notify();
    return result;
}

// ---- file commands ----

void TSetupMainForm::FileOpenExecute()
{
    DebugLog("FileOpenExecute()");
    OpenDialog1.Filter = SystemFilter();
    OpenDialog1.FilterIndex = 1;
    OpenDialog1.InitialDir = Preferences.WorkingDir;
    // Asked before the file dialog. Cancel ends the command, and so does a save that fails or is
    // cancelled, so changes the person wanted to keep are not lost to the new file.
    switch (AskSaveChanges()) {
    case mrCancel:
        return;
    case mrYes:
        // A system that has no file yet passes an empty name, which makes SaveSystem show its
        // dialog.
        if (!SaveSystem(GetCurrentSystem(), GetCurrentSystem()->GetFileName(), false, true))
            return;
        GetCurrentSystem()->Clear();
        break;
    default:
        break;
    }
    const auto& execute = ExecuteOpenDialog ? ExecuteOpenDialog : [this](TFileDialogState& state) {
        return RunFileDialog(this, state, false);
    };
    if (execute(OpenDialog1))
        LoadSystemFile(OpenDialog1.FileName);
}

void TSetupMainForm::FileImportExecute()
{
    OpenDialog1.FilterIndex = 1;
    FileOpenExecute();
}

void TSetupMainForm::FileSaveSystemExecute()
{
    SaveSystem(GetCurrentSystem(), GetCurrentSystem()->GetFileName(), true, true);
}

// The empty name forces the save dialog in this and the next three commands. The first flag is
// handed to the worker as UseStringWriter and matters for the current format; the second tells
// saving from exporting.
void TSetupMainForm::NewFileSaveSystemAsExecute() { SaveSystem(GetCurrentSystem(), {}, true, true); }

void TSetupMainForm::OldFileSaveSystemAsExecute() { SaveSystem(GetCurrentSystem(), {}, false, true); }

void TSetupMainForm::NewFileExportSystemExecute() { SaveSystem(GetCurrentSystem(), {}, true, false); }

void TSetupMainForm::OldFileExportSystemExecute() { SaveSystem(GetCurrentSystem(), {}, false, false); }

void TSetupMainForm::FileSaveNetworkExecute()
{
    TMNetwork* network = GetCurrentSystem()->FindNetwork(GetActiveNetworkId());
    if (!network) {
        ShowInfoBox("No network selected");
        return;
    }
    SaveDialog1.FileName = GetExeDirectory() + network->GetNetID() + "." + OlderSystemFiles::kNetworkExtension;
    SaveDialog1.FilterIndex = 2;
    if (!RunSaveDialog(SaveDialog1))
        return;
    // The dialog waited: look the network up again.
    network = GetCurrentSystem()->FindNetwork(GetActiveNetworkId());
    // The network may have gone while the dialog was open; then nothing is written.
    if (network)
        OlderSystemFiles::SaveNetworkFile(*network, SaveDialog1.FileName, ui->HelpDisableProtector->isChecked());
}

void TSetupMainForm::FileSaveModemExecute()
{
    SaveDialog1.InitialDir = GetExeDirectory();
    // The ID is kept from before the dialog, so a selection that changes meanwhile does not change
    // which modem is saved.
    const std::string modemId = GetActiveModemId();
    TMModem* modem = GetCurrentSystem()->FindModem(modemId);
    if (!modem)
        return;
    SaveDialog1.FileName = modem->GetName() + "." + OlderSystemFiles::kModemExtension;
    SaveDialog1.FilterIndex = 1;
    if (!RunSaveDialog(SaveDialog1))
        return;
    modem = GetCurrentSystem()->FindModem(modemId);
    if (modem)
        OlderSystemFiles::SaveModemFile(*modem, SaveDialog1.FileName, ui->HelpDisableProtector->isChecked());
}

// ExecuteSaveDialog, when set, stands in for the real dialog and must fill the state the same way.
// No extension callback is passed, so the suffix does not follow the filter here.
bool TSetupMainForm::RunSaveDialog(TFileDialogState& state)
{
    if (ExecuteSaveDialog)
        return ExecuteSaveDialog(state);
    return RunFileDialog(this, state, true);
}

void TSetupMainForm::FileNewSystemExecute()
{
    switch (AskSaveChanges()) {
    case mrCancel:
        return;
    case mrYes:
        if (!SaveSystem(GetCurrentSystem(), GetCurrentSystem()->GetFileName(), false, true))
            return;
        break;
    default:
        break;
    }
    // The frames drop their subjects before the system is emptied, so none is still set to an
    // object that is about to go.
    for (TMObserverFrame* frame : Views) {
        frame->SetSubject({});
        frame->hide();
    }
    TMSystem* system = GetCurrentSystem();
    // The same system object is emptied and reused, so the pointer stays valid for the calls
    // below.
    system->Clear();
    system->RequestNetworkCheck();
    ui->MTreeSystemView1->SetSystem(system);
    ui->MMonitoringSystemView1->SetSubject(system->ObjectId);
    ShowWelcomePage();
}

}  // namespace wyx
