// The XML worker thread: runs the loader or a writer and reports a failure once.

#include "files/MXMLThread.h"

#include <exception>

#include "files/MStrSaveHandler.h"
#include "files/MXMLHandler.h"
#include "files/SystemFileWriter.h"
#include "files/XMLUtility.h"
#include "foundation/DebugLog.h"
#include "foundation/Dialogs.h"
#include "foundation/GuiThread.h"
#include "foundation/GuiWorkHold.h"
#include "model/MSystem.h"

namespace wyx {

// Runs one load or one save on a worker thread, and system_ decides which: null means a load.
// Start and WaitFor, called in the GUI thread, bracket Execute: Start takes the hold before the
// worker exists, and WaitFor gives it up once the worker has finished. Results travel through
// Text, LoadedSystem and ErrorText, which the caller reads after WaitFor.
MXMLThread::MXMLThread(std::string fileName, TWYXProgressTracker* progress)
    : Text(std::move(fileName)), progress_(progress), relay_(progress)
{
}

MXMLThread::MXMLThread(TMSystem* system, TWYXProgressTracker* progress)
    : system_(system), progress_(progress), relay_(progress)
{
    if (system_)
        TSystemFileWalker::PrepareSystem(*system_);
}

MXMLThread::~MXMLThread() { Join(); }

void MXMLThread::Start()
{
    if (IsStarted())
        return;
    if (system_)
        hold_ = std::make_unique<TGuiWorkHold>();
    TWorkerThread::Start();
}

void MXMLThread::Execute()
{
    if (hold_)
        hold_->AdmitThisThread();
    ErrorText.clear();
    TWYXProgressTracker* progress = progress_ ? &relay_ : nullptr;
    try {
        if (system_) {
            const TDateTime time = ContentTime != 0 ? ContentTime : Now();
            std::string text = UseStringWriter
                                   ? MStrSaveHandler::writeDocument(*system_, progress, time)
                                   : MXMLHandler::writeDocument(*system_, progress, time);
            // Assigned only after the writer has returned, so a save that throws leaves Text as it
            // was.
            Text = std::move(text);
            return;
        }
        // Dropped first, so a failed load leaves LoadedSystem null.
        LoadedSystem.reset();
        LoadedSystem = XMLUtility::loadSystemFile(Text, progress);
    } catch (const std::exception& e) {
        Fail(e.what());
    }
}

// The person sees the message once, in the GUI thread; the caller finds it in ErrorText.
void MXMLThread::Fail(const std::string& message)
{
    // An empty ErrorText means success to WaitFor, so an exception without a message must still
    // get one.
    ErrorText = message.empty() ? std::string("Unknown error") : message;
    const std::string text = ErrorText;
    try {
        Synchronize([text] { ShowErrorBox(text); });
    } catch (const std::exception& e) {
        DebugLog(std::string("MXMLThread: the error box could not be shown: ") + e.what());
    }
}

void MXMLThread::WaitFor(const std::function<void()>& processMessages)
{
    // The reports that came meanwhile reach the window before it repaints.
    TWorkerThread::WaitFor([&] {
        relay_.Deliver();
        if (processMessages)
            processMessages();
    });
    // The hold stays while the worker may still be reading the system.
    if (!IsFinished())
        return;
    relay_.Deliver();
    hold_.reset();
    // finishedSave_ keeps a second WaitFor from marking the connections again.
    if (system_ && IsFinished() && ErrorText.empty() && !finishedSave_) {
        finishedSave_ = true;
        TSystemFileWalker::MarkConnectionsSaved(*system_);
    }
}

}  // namespace wyx
