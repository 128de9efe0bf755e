#pragma once
// Keyed list of objects in insertion order, with optional ownership, generated unique keys and a
// change handler: the library's one container of objects.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/TextHelpers.h"

namespace wyx {

// One item of a TDynamicList: its key, fixed when the item is added, and the object (may be null).
// Destroying a wrapper never destroys the object.
template <class T>
class TDynamicListItemClass {
public:
    TDynamicListItemClass(std::string key, T* object) : Key(std::move(key)), Object(object) {}

    const std::string Key;
    T* Object;
};

template <class T>
class TDynamicList {
public:
    using Item = TDynamicListItemClass<T>;

    explicit TDynamicList(std::string listName = {}) : ListName(std::move(listName)) {}
    TDynamicList(const TDynamicList&) = delete;
    TDynamicList& operator=(const TDynamicList&) = delete;

    ~TDynamicList()
    {
        Notify = 0;
        Clear();
    }

    // Called after Add, Delete and a Clear that removed items, while Notify is 1.
    std::function<void()> OnChange;
    std::string ListName;
    // A flag counts as set only when it equals 1.
    uint8_t Notify = 1;
    uint8_t OwnObjects = 1;  // removing an item destroys its object
    uint8_t OwnItems = 1;    // removing an item destroys its wrapper
    uint8_t UniqueKeys = 1;  // Add replaces an empty key by a fresh key no other item has

    uint32_t Count() const { return static_cast<uint32_t>(items_.size()); }

    // Appends the object under the key and returns the key stored. An empty key becomes a fresh
    // random key while UniqueKeys is 1; a non-empty key is stored as given, even when taken.
    std::string Add(T* object, std::string key = {})
    {
        try {
            if (UniqueKeys == 1 && key.empty())
                key = FreshKey();
            auto item = std::make_unique<Item>(std::move(key), object);
            Reserve(1);
            Index(item.get());
            items_.push_back(item.release());
        } catch (...) {
            if (OwnObjects == 1)
                delete object;
            throw;
        }
        Changed();
        return items_.back()->Key;
    }

    // Appends the objects under empty keys (no keys are drawn) with one change notification.
    // When this fails the objects not yet added are destroyed while OwnObjects is 1.
    void AddBatch(const std::vector<T*>& objects)
    {
        if (objects.empty())
            return;
        size_t added = 0;
        try {
            Reserve(objects.size());
            for (; added < objects.size(); ++added) {
                auto item = std::make_unique<Item>(std::string(), objects[added]);
                Index(item.get());
                items_.push_back(item.release());
            }
        } catch (...) {
            if (OwnObjects == 1)
                for (size_t i = added; i < objects.size(); ++i)
                    delete objects[i];
            throw;
        }
        Changed();
    }

    // Removes the first item with the key; false when no item has it.
    bool Delete(const std::string& key)
    {
        auto bucket = byKey_.find(key);
        if (bucket == byKey_.end())
            return false;
        Item* item = bucket->second.front();
        bucket->second.erase(bucket->second.begin());
        if (bucket->second.empty())
            byKey_.erase(bucket);
        for (auto it = items_.begin(); it != items_.end(); ++it) {
            if (*it == item) {
                items_.erase(it);
                break;
            }
        }
        Destroy(item);
        Changed();
        return true;
    }

    void Clear()
    {
        if (items_.empty())
            return;
        std::vector<Item*> gone;
        gone.swap(items_);
        byKey_.clear();
        for (Item* item : gone)
            Destroy(item);
        Changed();
    }

    // The object of the first item whose key equals the text (byte by byte); null when none.
    T* Find(const std::string& key) const
    {
        auto bucket = byKey_.find(key);
        return bucket == byKey_.end() ? nullptr : bucket->second.front()->Object;
    }

    bool Exists(const std::string& key) const { return Find(key) != nullptr; }

    Item* GetItem(uint32_t index) const { return index < items_.size() ? items_[index] : nullptr; }

    T* GetObject(uint32_t index) const { return index < items_.size() ? items_[index]->Object : nullptr; }

private:
    // Generated keys never repeat any key in the list. Four digits while at most half of them
    // are taken (a free one turns up within two draws on average); beyond that eight digits, so
    // that filling a list with tens of thousands of items cannot slow down or loop for ever.
    std::string FreshKey() const
    {
        const int attempts = byKey_.size() < 0x8000 ? 64 : 0;
        for (int attempt = 0; attempt < attempts; ++attempt) {
            std::string key = RandomHexString(4);
            if (byKey_.find(key) == byKey_.end())
                return key;
        }
        for (;;) {
            std::string key = RandomHexString(8);
            if (byKey_.find(key) == byKey_.end())
                return key;
        }
    }

    // Room for more items, growing geometrically, so that the append after it cannot throw.
    void Reserve(size_t more)
    {
        size_t needed = items_.size() + more;
        if (needed > items_.capacity())
            items_.reserve(std::max(needed, 2 * items_.capacity()));
    }

    void Index(Item* item) { byKey_[item->Key].push_back(item); }

    void Destroy(Item* item)
    {
        if (OwnObjects == 1 && item->Object)
            delete item->Object;
        if (OwnItems == 1)
            delete item;
    }

    void Changed()
    {
        if (Notify == 1 && OnChange)
            OnChange();
    }

    std::vector<Item*> items_;
    // Items of each key in list order: lookups and key draws need not scan the list.
    std::unordered_map<std::string, std::vector<Item*>> byKey_;
};

}  // namespace wyx
