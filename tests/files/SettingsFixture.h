/*
 * Fills one monitoring settings object with fixed values, so that a test can write it, read it
 * back and compare whole texts. Plain values are set first; then come two poll items, one trigger
 * and six actions, and at the end two map rows that tie the trigger to two of the actions. The
 * rows refer to both sides by object ID, so the IDs have to be set before the objects are handed
 * over.
 */
#pragma once
// Monitoring settings for the system-file tests that use every element and value form.

#include <memory>
#include <string>

#include "model/MAction.h"
#include "model/MMonitoringSettings.h"

namespace wyx::test {

inline void FillSettings(TMMonitoringSettings& s)
{
    s.SetCycleDelay(7);
    s.SetMsgDelay(2);
    s.SetRetryCount(9);
    s.SetDataCacheSize(1200);
    s.SetAdvanced(true);
    s.SetLogDir("/var/log/wyx/");
    s.SetOnline(true);
    s.SetAnycast(true);
    s.SetPreferredCommandMode(1);
    s.SetUseCustomConnections(true);
    s.SetSettingsShown(true);
    s.ActionPrefix = "act";
    s.AlarmPrefix = "alarm & more";
    s.CommPrefix = "comm";
    s.TriggerPrefix = "trig";
    // One ID is there twice, so a reader that sorts the list or drops repeats is noticed.
    s.PolledIDs = {0x1037, 0x1100, 0x1037};

    TMPollItem item;
    item.NetworkID = "N1";
    item.NetworkName = "North & South";
    item.MasterPort = "localhost:55555:COM1,9600,8N1";
    item.TargetID = "TYPE0-x";
    item.CommandType = 'E';
    item.WYXID = 0x1C0E;
    item.Value = "12";
    // The largest 32-bit number; the 65535 below is the largest 16-bit one. A reader that goes
    // through a signed type of the same width would lose them.
    item.Timeout = 4294967295u;
    item.RetryCount = 65535;
    item.DirectIP = 0;
    s.AddPollItem(item);
    // An untouched item beside the full one, to carry the default values through as well.
    s.AddPollItem(TMPollItem());

    TMTrigger low;
    low.TargetID = "TYPE1-n";
    low.Name = "Low <signal>";
    low.Condition = tcDropsBelow;
    low.WYXID = 0x106F;
    low.Threshold = "-90";
    low.IsAlarm = 0;

    auto shell = std::make_unique<TMShellAction>();
    shell->SetName("Run && report");
    shell->SetCommand("/usr/bin/logger");
    shell->SetParameters("-t wyx $WyxValue$");
    auto email = std::make_unique<TMEmailAction>();
    email->SetName("Mail");
    email->SetRecipient("ops@example.org");
    email->SetSubject("Alarm");
    // The body already contains "&amp;" as text, so its ampersand must be escaped once more to
    // come back unchanged. The CR LF needs care too, because an XML parser turns a raw one into a
    // single LF.
    email->SetBody("line one\r\nline two &amp; three");
    auto operation = std::make_unique<TMOperationAction>();
    operation->SetName("Op");
    operation->SetOperationData("data");
    auto file = std::make_unique<TMWriteToFileAction>();
    file->SetName("Write");
    file->SetFilename("/tmp/out.txt");
    file->SetOutput("$Time$;$WyxValue$");
    auto ovent = std::make_unique<TMOVentAction>();
    ovent->SetName("Vent");
    ovent->SetPacketData("0102");
    auto none = std::make_unique<TMAction>();
    none->SetName("Nothing");
    // Fixed object IDs, so that a text written from these settings can be compared as a whole.
    low.ObjectId = "TRIGGER-1";
    shell->ObjectId = "ACTION-1";
    email->ObjectId = "ACTION-2";
    operation->ObjectId = "ACTION-3";
    file->ObjectId = "ACTION-4";
    ovent->ObjectId = "ACTION-5";
    none->ObjectId = "ACTION-6";
    // Copied now, because the pointers are empty after the moves below.
    const std::string shellId = shell->ObjectId;
    const std::string fileId = file->ObjectId;
    // Tests find actions by position, with the mail at index 1 and the plain action at 5, so this
    // order has to stay.
    s.AddAction(std::move(shell));
    s.AddAction(std::move(email));
    s.AddAction(std::move(operation));
    s.AddAction(std::move(file));
    s.AddAction(std::move(ovent));
    s.AddAction(std::move(none));
    s.AddTrigger(low);
    // One trigger with two actions: TRIGGER-1 leads to ACTION-1 and ACTION-4.
    s.AddMapItem(low.ObjectId, shellId);
    s.AddMapItem(low.ObjectId, fileId);
}

}  // namespace wyx::test
