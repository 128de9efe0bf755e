#pragma once
// WYX IDs with a fixed meaning in the protocol, the modem operations and the system model, and
// the defaults that programs share (the server's command port). Every other file uses these
// names; a literal such as 7187 elsewhere is a copy waiting to drift.

#include <cstdint>

#include "foundation/WYXIds.h"

namespace wyx {

// The modem's own bookkeeping (group 0).
constexpr WyxId kIdValueCount = 0x0001;           // 0.1: number of values, a decimal text
constexpr WyxId kIdSupportedBlockCount = 0x0002;  // 0.2: number of supported-ID lists
constexpr WyxId kIdSupportedFirstBlock = 0x0003;  // 0.3: first supported-ID list
constexpr WyxId kIdSupportedLastBlock = 0x0033;   // 0.51: last supported-ID list
constexpr WyxId kIdListEnd = 0x0FFF;              // 0.4095: the last VALUE of the all-values stream

// Values with a byte layout of their own.
constexpr WyxId kIdVoltage = 0x1021;      // 1.33: supply voltage
constexpr WyxId kIdRssi = 0x1037;         // 1.55: RSSI record; also the answer to kIdSetAnswer
constexpr WyxId kIdAlarmBits = 0x1039;    // 1.57: alarm bits, the third diagnostics value
constexpr WyxId kIdRadioStatus = 0x108A;  // 1.138: radio status, eight bytes; polled by the
                                          // monitoring program as its combined diagnostics text
                                          // of name=value pairs

// The single diagnostics values the monitoring program splits the combined one into.
constexpr WyxId kIdLocalNoise = 0x1070;   // 1.112
constexpr WyxId kIdLocalSnr = 0x2FFA;     // 2.4090
constexpr WyxId kIdTemperature = 0x1053;  // 1.83
constexpr WyxId kIdTxPower = 0x1089;      // 1.137

// Voltages in tenths of a volt, shown and compared in volts.
constexpr WyxId kIdInputVoltage = 0x1050;   // 1.80
constexpr WyxId kIdLocalRssi = 0x106F;      // 1.111: level the modem hears; not polled at the master
constexpr WyxId kIdBackupVoltage = 0x1051;  // 1.81

// Requests that start something in the modem.
constexpr WyxId kIdSetAnswer = 0x1C0E;  // 1.3086: a SETVAL answered with a VALUE of kIdRssi
constexpr WyxId kIdAllValues = 0x1C13;  // 1.3091: a SETVAL of it starts the all-values stream

// Identity of a modem.
constexpr WyxId kIdFirmware = 0x128A;         // 1.650: firmware version, four dotted numbers
constexpr WyxId kIdModemName = 0x1301;        // 1.769
constexpr WyxId kIdModel = 0x1304;            // 1.772: model name of the device catalogue
constexpr WyxId kIdSerialNumber = 0x928C;     // 9.652
constexpr WyxId kIdVqSerialNumber = 0x97A8;   // 9.1960: serial number of newer VQ firmware
constexpr WyxId kIdModemAddress = 0x118E;     // 1.398: unsigned 16-bit as decimal text
constexpr WyxId kIdMasterAddress = 0x1309;    // 1.777: address of the network's master
constexpr WyxId kIdProgrammingMode = 0x130F;  // 1.783: "ON" while the modem is in programming mode

// Serial ports of a modem.
constexpr WyxId kIdPort1Function = 0x1200;  // 1.512: "Data" when port 1 carries user data

// Network settings kept in every modem of a network.
constexpr WyxId kIdFrequency = 0x1100;        // 1.256
constexpr WyxId kIdSecondFrequency = 0x1101;  // 1.257: set together with kIdFrequency
constexpr WyxId kIdNetworkId = 0x118B;        // 1.395
constexpr WyxId kIdNetworkIdLevel = 0x119A;   // 1.410: "1" or "0"

// Role-dependent settings, written by the common-settings run as choices by index.
constexpr WyxId kIdPacketFiltering = 0x1198;  // 1.408: choice 1 for the master, else 0
constexpr WyxId kIdNodeType = 0x1199;         // 1.409: choice 3 for the master, else 4
constexpr WyxId kIdStationRole = 0x1307;      // 1.775: choice 1 for the master, else 0

// Encryption: two keys that cannot be read back, and the checksum of the key material.
constexpr WyxId kIdRadioKey = 0x11AA;         // 1.426: 16 bytes
constexpr WyxId kIdAuxKey = 0x11AB;           // 1.427: 16 bytes
constexpr WyxId kIdKeyMaterialHash = 0x11AD;  // 1.429: 0x10, 0x10 and the CRC of the key material

// Commands.
constexpr WyxId kIdSaveSettings = 0x1C00;            // 1.3072: "Yes" saves the settings into NVM
constexpr WyxId kIdRestoreFactorySettings = 0x1C0D;  // 1.3085: "True" restores the factory settings
constexpr WyxId kIdInitRadio = 0x1C11;               // 1.3089: "Yes" starts the new radio settings
constexpr WyxId kIdResetModem = 0x1C12;              // 1.3090: "True" resets the modem

// The time after which a modem restores its saved radio settings when new ones fail, in ms.
constexpr WyxId kIdAutoResetTime = 0x130E;  // 1.782

// Routing.
constexpr WyxId kIdRouteCount = 0x1190;       // 1.400
constexpr WyxId kIdRouteTableFirst = 0x1800;  // 1.2048
constexpr WyxId kIdRouteTableLast = 0x1863;   // 1.2147

// Packet filter slots 0 to 4: the slot's ID is the base plus the slot number.
constexpr int kFilterSlotCount = 5;
constexpr WyxId kIdFilterHeaderBase = 0x1BB8;     // 1.3000: record bytes 0-13
constexpr WyxId kIdFilterLinesBase = 0x1BC2;      // 1.3010: record bytes 14-53
constexpr WyxId kIdFilterNameBase = 0x1BCC;       // 1.3020: the filter's name
constexpr WyxId kIdFilterExtensionBase = 0x1BD6;  // 1.3030: record bytes 54-63
// A slot's name value holds the filter's Id as 16 bits and its name in a field of 32 bytes that
// ends with a zero byte.
constexpr int kFilterIdMax = 0xFFFF;
constexpr int kFilterNameMaxLength = 31;

// The TCP port of the server's text command port, for the server and for clients alike.
constexpr uint16_t kDefaultCommandPort = 55555;

}  // namespace wyx
