#pragma once
// The comm module's transport interface: value requests carried as raw packets or text commands.

#include <cstdint>
#include <string>
#include <utility>

#include "protocol/WYXValue.h"

namespace wyx {

class TWYXCommModule;

// (source address of the answer, value text)
using TWYXSourcedValue = std::pair<uint16_t, std::string>;

class TMBaseTrans {
public:
    explicit TMBaseTrans(TWYXCommModule* owner) : owner_(owner) {}
    virtual ~TMBaseTrans() = default;
    TMBaseTrans(const TMBaseTrans&) = delete;
    TMBaseTrans& operator=(const TMBaseTrans&) = delete;

    virtual void Prepare() = 0;
    virtual std::string SetValue(uint16_t address, uint16_t id, const std::string& value) = 0;
    virtual TWYXSourcedValue SetValueWithSource(uint16_t address, uint16_t id, const std::string& value) = 0;
    virtual std::string GetValue(uint16_t address, uint16_t id) = 0;
    virtual TdWYXValues GetAllValues(uint16_t address, bool startOnly) = 0;
    virtual TWYXValue GetNextValue(bool& end) = 0;
    virtual void SendValue(uint16_t address, uint16_t id, const std::string& value) = 0;
    virtual TWYXSourcedValue GetValueWithSource(uint16_t address, uint16_t id) = 0;

protected:
    void Log(const std::string& text);
    TWYXCommModule* owner_;
};

}  // namespace wyx
