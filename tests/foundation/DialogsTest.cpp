// Message boxes, questions, the input box and the three-button dialog through scripted answers.

#include <gtest/gtest.h>

#include <thread>

#include "foundation/Dialogs.h"
#include "foundation/ScriptedDialogs.h"

using namespace wyx;

TEST(Dialogs, BoxesShowTheirKindCaptionAndButtons)
{
    struct Case {
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*show)();
        TMsgDlgType type;
        const char* caption;
        TMsgDlgButtons buttons;
    };
    const Case cases[] = {
        {[] { ShowErrorBox("msg"); }, TMsgDlgType::mtError, "Error", TMsgDlgButtons::mbOK},
        {[] { ShowInfoBox("msg"); }, TMsgDlgType::mtInformation, "Information", TMsgDlgButtons::mbOK},
        {[] { ShowWarningBox("msg"); }, TMsgDlgType::mtWarning, "Warning", TMsgDlgButtons::mbOK},
        {[] { ConfirmYesNo("msg", 1); }, TMsgDlgType::mtWarning, "Warning", TMsgDlgButtons::mbYesNo},
        {[] { ConfirmYesNo("msg", 0); }, TMsgDlgType::mtConfirmation, "Confirmation",
         TMsgDlgButtons::mbYesNo},
        // Only the value 1 means "warning".
        {[] { ConfirmYesNo("msg", 2); }, TMsgDlgType::mtConfirmation, "Confirmation",
         TMsgDlgButtons::mbYesNo},
        {[] { ConfirmOkCancel("msg", 1); }, TMsgDlgType::mtWarning, "Warning",
         TMsgDlgButtons::mbOKCancel},
        {[] { ConfirmOkCancel("msg", 0); }, TMsgDlgType::mtConfirmation, "Confirmation",
         TMsgDlgButtons::mbOKCancel},
    };
    // A new recorder for each case keeps the count at 1 and makes the last dialog the one this
    // case showed. The questions have no scripted answer here; what they return is ignored, as
    // only their look matters.
    for (const Case& c : cases) {
        TScriptedDialogs dialogs;
        c.show();
        ASSERT_EQ(dialogs.Count(), 1u);
        const TShownDialog shown = dialogs.Last();
        EXPECT_EQ(shown.kind, TShownKind::MessageBox);
        EXPECT_EQ(shown.text, "msg");
        EXPECT_EQ(shown.caption, c.caption);
        EXPECT_EQ(shown.type, c.type) << c.caption;
        EXPECT_EQ(shown.buttons, c.buttons) << c.caption;
    }
}

TEST(Dialogs, EmptyTextShowsNoInfoBoxButErrorAndWarningBoxes)
{
    // One recorder sees all three calls, so the final count of 2 also proves that the empty
    // information text was dropped for good and not shown later.
    TScriptedDialogs dialogs;
    ShowInfoBox("");
    EXPECT_EQ(dialogs.Count(), 0u);
    ShowErrorBox("");
    ShowWarningBox("");
    ASSERT_EQ(dialogs.Count(), 2u);
    EXPECT_EQ(dialogs.Shown()[0].type, TMsgDlgType::mtError);
    EXPECT_EQ(dialogs.Shown()[1].type, TMsgDlgType::mtWarning);
}

TEST(Dialogs, QuestionsAnswerTrueOnlyForTheirPositiveButton)
{
    // Answers are used up in the order they are queued, one for each question: "a" gets mrYes, "c"
    // gets mrOk and "f" gets mrYes. The seventh question, "g", finds the queue empty.
    TScriptedDialogs dialogs;
    dialogs.QueueResult(mrYes);
    dialogs.QueueResult(mrNo);
    dialogs.QueueResult(mrOk);  // not the "Yes" answer
    dialogs.QueueResult(mrOk);
    dialogs.QueueResult(mrCancel);
    dialogs.QueueResult(mrYes);  // not the "OK" answer
    EXPECT_TRUE(ConfirmYesNo("a"));
    EXPECT_FALSE(ConfirmYesNo("b"));
    EXPECT_FALSE(ConfirmYesNo("c"));
    EXPECT_TRUE(ConfirmOkCancel("d"));
    EXPECT_FALSE(ConfirmOkCancel("e"));
    EXPECT_FALSE(ConfirmOkCancel("f"));
    // Unscripted questions are declined and marked as such.
    EXPECT_FALSE(ConfirmYesNo("g"));
    EXPECT_FALSE(dialogs.Last().answered);
}

TEST(Dialogs, AFailingBoxIsSwallowedAndAQuestionAnswersFalse)
{
    // `FailNext` makes just the next dialog throw, so it is called again before each of the four
    // attempts.
    TScriptedDialogs dialogs;
    dialogs.FailNext();
    EXPECT_NO_THROW(ShowErrorBox("x"));
    // With a yes waiting in the queue, the false answer below can only come from the failure, not
    // from the default for unscripted questions.
    dialogs.QueueResult(mrYes);
    dialogs.FailNext();
    EXPECT_FALSE(ConfirmYesNo("y"));
    dialogs.FailNext();
    // A failed input box behaves like a cancelled one for the caller: false, and the text as it
    // was.
    std::string text = "keep";
    EXPECT_FALSE(InputText("c", text));
    EXPECT_EQ(text, "keep");
    // The three-button dialog lets the failure through to its caller.
    dialogs.FailNext();
    // Callers of this dialog need their own handling for exceptions, unlike callers of the boxes
    // and questions above.
    EXPECT_THROW(TCustomButtonDlg::Execute("c", "t", "Set Address..."), std::runtime_error);
}

TEST(Dialogs, InputTextChangesTheTextOnlyOnOk)
{
    TScriptedDialogs dialogs;
    // The explicit length of 6 keeps the NUL byte in the middle. The blank behind it matters too:
    // without it the compiler would read `\034` as a single octal character.
    dialogs.QueueInput(std::string("12\0 34", 6));
    dialogs.QueueInputCancel();
    std::string text = "old";
    EXPECT_TRUE(InputText("Enter terminal address", text));
    EXPECT_EQ(text, std::string("12\0 34", 6));
    // The first argument of `InputText` becomes the caption, while the prompt is the fixed word
    // "Input". The old text is offered as the starting value, recorded before the answer replaced
    // it.
    const TShownDialog shown = dialogs.Last();
    EXPECT_EQ(shown.kind, TShownKind::InputQuery);
    EXPECT_EQ(shown.caption, "Enter terminal address");
    EXPECT_EQ(shown.text, "Input");
    EXPECT_EQ(shown.initialValue, "old");

    // Takes the queued cancel. The new starting text makes sure that neither "old" nor the earlier
    // input comes back.
    text = "before";
    EXPECT_FALSE(InputText("again", text));
    EXPECT_EQ(text, "before");
}

TEST(Dialogs, CustomButtonDialogReturnsTheChosenResult)
{
    TScriptedDialogs dialogs;
    dialogs.QueueResult(kCustomButtonCustom);
    // The literal 6 pins the number behind `kCustomButtonCustom`, so changing the constant fails
    // here even if its name stays.
    EXPECT_EQ(TCustomButtonDlg::Execute("Add modem", "Please connect", "Change Port"), 6);
    const TShownDialog shown = dialogs.Last();
    EXPECT_EQ(shown.kind, TShownKind::CustomButtonDlg);
    EXPECT_EQ(shown.caption, "Add modem");
    EXPECT_EQ(shown.text, "Please connect");
    EXPECT_EQ(shown.customCaption, "Change Port");
    // Unscripted: the person gave up.
    EXPECT_EQ(TCustomButtonDlg::Execute("a", "b", "c"), kCustomButtonCancel);
}

TEST(Dialogs, ScopedImplementationsNestAndRestore)
{
    // Holds only if no earlier test left an implementation installed; the same check at the end
    // proves that this one cleans up as well.
    EXPECT_EQ(GetUserDialogs(), nullptr);
    {
        TScriptedDialogs outer;
        {
            // While it lives, `inner` takes the dialogs in place of `outer`, and its destructor
            // puts `outer` back. Scopes must therefore end in the reverse order of their start.
            TScriptedDialogs inner;
            ShowErrorBox("inner");
            EXPECT_EQ(inner.Count(), 1u);
        }
        ShowErrorBox("outer");
        // A count of 1 shows that the box for `inner` was not recorded here too.
        EXPECT_EQ(outer.Count(), 1u);
        EXPECT_EQ(outer.Last().text, "outer");
    }
    EXPECT_EQ(GetUserDialogs(), nullptr);
    // Without an implementation questions are declined and boxes do not block.
    EXPECT_FALSE(ConfirmYesNo("nobody"));
    // The three-button dialog gives its cancel result here instead of throwing.
    EXPECT_EQ(TCustomButtonDlg::Execute("a", "b", "c"), kCustomButtonCancel);
}

TEST(Dialogs, WorkerThreadsMayAskConcurrently)
{
    TScriptedDialogs dialogs;
    // There are exactly as many answers as questions, 4 threads times 100. An answer lost or
    // skipped in a race would leave some question unscripted, hence declined, and `yes` below 400.
    for (int i = 0; i < 400; ++i)
        dialogs.QueueResult(mrYes);
    std::vector<std::thread> threads;
    std::atomic<int> yes{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 100; ++i)
                yes += ConfirmYesNo("q") ? 1 : 0;
        });
    // The threads use `dialogs` and `yes` by reference, so they must end before the totals are
    // read and before both go out of scope.
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(yes.load(), 400);
    EXPECT_EQ(dialogs.Count(), 400u);
}
