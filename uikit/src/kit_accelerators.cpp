/*
 * Defines the player's keyboard shortcuts and registers them as an accelerator table, which
 * becomes both the main and the current one.
 */
#include "uikit/kit_accelerators.h"

#include <iterator>

#include "kvwin/accel.h"
#include "kvwin/keys.h"
#include "uikit/kit_context.h"

namespace {

// FVIRTKEY matches the key itself. No entry asks for Shift, Ctrl or Alt, so a letter works when
// pressed alone.
constexpr BYTE kKey = FVIRTKEY | FNOINVERT;
// Without FVIRTKEY the entry matches the typed character, so the brackets are found wherever the
// keyboard layout puts them.
constexpr BYTE kCharacter = FNOINVERT;

// The main dialog's and the pages' keys; every key but the two bracket characters is a
// virtual key.
const ACCEL kPlayerAccelerators[] = {
    {kKey, 'Y', 32792},        {kKey, 'G', 32797},         {kKey, VK_BACK, kCommandBack},
    {kCharacter, '[', 32781},  {kCharacter, ']', 32782},   {kKey, VK_ESCAPE, kCommandEscape},
    {kKey, 'L', 32804},        {kKey, 'X', 32791},         {kKey, 'H', 32802},
    {kKey, 'Z', 32783},        {kKey, 'W', 32784},         {kKey, 'T', 32794},
    {kKey, VK_NEXT, 32803},    {kKey, VK_PRIOR, 32799},    {kKey, 'D', 32788},
    {kKey, 'P', kCommandPressFocused},                     {kKey, 'Q', 32805},
    {kKey, 'J', 32795},        {kKey, 'R', 32790},         {kKey, 'S', 32796},
    {kKey, 'I', 32806},        {kKey, '0', 32789},         {kKey, VK_NUMPAD0, 32789},
    {kKey, VK_F3, 32779},      {kKey, VK_F4, 32780},       {kKey, 'C', 32793},
    {kKey, 'V', 32801},        {kKey, VK_SCROLL, 32786},   {kKey, VK_PAUSE, 32787},
    {kKey, VK_F11, 32777},     {kKey, VK_F12, 32778},      {kKey, VK_F7, 32775},
    {kKey, VK_F8, 32773},
};

}  // namespace

HACCEL RegisterKitAccelerators() {
    // The table must be registered before LoadAccelerators can find it by id.
    kvwin::RegisterAcceleratorResource(kAcceleratorTableId, kPlayerAccelerators, int(std::size(kPlayerAccelerators)));
    const HACCEL table = LoadAccelerators(nullptr, kAcceleratorTableId);
    uikit::SetMainAcceleratorTable(table);
    // The two settings start out equal but are stored apart, so the current table can be changed
    // while the main one is kept.
    uikit::SetAcceleratorTable(table);
    return table;
}
