/*
 * Reads site settings from the editor's settings record and sends change notices to the editor
 * component in order. Every notice goes through Send, which first delivers the kept notices. A new
 * notice goes straight to the editor only when none are still kept; otherwise it joins the back of
 * the queue, so the editor never gets a notice ahead of an older one.
 */
#include "site/Kernel/site_settings.h"

#include <deque>
#include <memory>
#include <string>

#include "editor/foundation/services/site_settings.h"
#include "site/Kernel/brevane_component.h"
#include "site/Kernel/url.h"

inline namespace brevane {

namespace {

std::deque<TSiteUpdateRecord>& Pending() {
    static std::deque<TSiteUpdateRecord> pending;
    return pending;
}

// Passes the record's address to the editor component's site-notice command; an answer of zero
// means the notice was refused.
bool Deliver(TSiteUpdateRecord& record) {
    return CallComponent("Tessary", kTessarySiteNotice, reinterpret_cast<intptr_t>(&record)) != 0;
}

int Send(TSiteUpdateRecord record) {
    SVQMessage::SendPendingUpdates();
    if (Pending().empty() && Deliver(record))
        return 1;
    Pending().push_back(std::move(record));
    return 0;
}

CString URLText(TURL* url) { return url ? CString(url->GetEscapedString(1)) : CString(); }

}  // namespace

int SSiteSettings::GetBooleanSetting(ESiteInfo which) {
    // The record comes back as a heap pointer, which the unique_ptr deletes. Without an editor the
    // pointer is null and every setting reads 0.
    std::unique_ptr<TSiteSettings> record(
        reinterpret_cast<TSiteSettings*>(CallComponent("Tessary", kTessarySiteSettings)));
    if (!record)
        return 0;
    // The record's words: missing local files are errors, confirm move and rename, alert on
    // bad image maps, alert on locked files, then two the site core does not read.
    switch (which) {
    case kMissingLocalExternsAreErrors: return record->checks[0];
    case kConfirmMoveRename: return record->checks[1];
    // The enum values are not the word indexes: kAlertLockedFiles reads word 3 and
    // kAlertBadImageMap reads word 2.
    case kAlertLockedFiles: return record->checks[3];
    case kAlertBadImageMap: return record->checks[2];
    default: return 0;
    }
}

const char* SSiteSettings::GetStringSetting(ESiteInfo which) {
    // One static string holds the answer, so a pointer from an earlier call sees the new value.
    static std::string answer;
    answer = which == kDefaultPageName ? "index.html" : "";
    return answer.c_str();
}

int SVQMessage::SendUpdate(EVQMessage code, TURL* first, TURL* second, const char* text) {
    TSiteUpdateRecord record;
    record.code = code;
    record.firstURL = URLText(first);
    record.secondURL = URLText(second);
    record.text = text ? text : "";
    return Send(std::move(record));
}

int SVQMessage::SendUpdate(EVQMessage code, const char* first, TURL* second, const char* text) {
    TSiteUpdateRecord record;
    record.code = code;
    record.firstURL = first ? first : "";
    record.secondURL = URLText(second);
    record.text = text ? text : "";
    return Send(std::move(record));
}

unsigned long SVQMessage::SendPendingUpdates() {
    // Stops at the first notice the editor refuses, keeping that notice and all after it in order.
    while (!Pending().empty() && Deliver(Pending().front()))
        Pending().pop_front();
    return static_cast<unsigned long>(Pending().size());
}

unsigned long SVQMessage::CountPendingUpdates() { return static_cast<unsigned long>(Pending().size()); }

unsigned long SVQMessage::DiscardPendingUpdates() {
    unsigned long count = CountPendingUpdates();
    Pending().clear();
    return count;
}

}  // namespace brevane
