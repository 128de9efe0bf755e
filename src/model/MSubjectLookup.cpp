// The process-wide finder of model objects by object ID.

#include "model/MSubjectLookup.h"

namespace wyx {

namespace {
// The static is built on first use, so a finder can be installed even while other static objects
// are still being initialised.
TMSubjectFinder& Finder()
{
    static TMSubjectFinder finder;
    return finder;
}
}  // namespace

void SetSubjectFinder(TMSubjectFinder finder) { Finder() = std::move(finder); }

TMSubject* FindSubject(const std::string& objectId)
{
    if (objectId.empty() || !Finder())
        return nullptr;
    return Finder()(objectId);
}

// The outgoing finder is kept before the new one replaces it, so nested scopes restore correctly
// when they end in reverse order.
TScopedSubjectFinder::TScopedSubjectFinder(TMSubjectFinder finder) : previous_(Finder())
{
    SetSubjectFinder(std::move(finder));
}

TScopedSubjectFinder::~TScopedSubjectFinder() { SetSubjectFinder(std::move(previous_)); }

}  // namespace wyx
