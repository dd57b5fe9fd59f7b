#pragma once
// Test hooks of the CPU Direct3D device: injected device loss, injected failure
// of single calls, and a log of the calls made. All are off unless a test turns
// them on; they are process-wide, so a test reaches devices made by the code it
// drives.
#include <cstdint>
#include <string>
#include <vector>

#include "include/d3d9.h"

namespace d3d9::hooks {

// Call names are "Direct3D.<Method>", "Device.<Method>", "Texture.<Method>",
// "Surface.<Method>" and "VertexBuffer.<Method>".

// The nth call (1 = the next) of that name from now on returns hr, doing nothing.
void FailCall(const std::string& name, int nth = 1, HRESULT hr = D3DERR_INVALIDCALL);
// Every call of that name fails until ClearFailures.
void FailAlways(const std::string& name, HRESULT hr = D3DERR_INVALIDCALL);
void ClearFailures();

// Loses the device: TestCooperativeLevel answers D3DERR_DEVICELOST lostPolls
// times, then D3DERR_DEVICENOTRESET for the rest of the device's life; Present
// answers D3DERR_DEVICELOST meanwhile. A device made afterwards is healthy.
void LoseDevice(IDirect3DDevice9* device, int lostPolls = 1);

// The call log: "Name(arg, arg, ...)" per call while recording.
void StartCallLog();
void StopCallLog();
std::vector<std::string> CallLog();
void ClearCallLog();

// Turns everything off and empties the log.
void Reset();

// --- used by the device ---
namespace detail {
bool Active();
// Logs the call and answers true with *hr set when it is to fail.
bool Enter(const char* name, const std::string& args, HRESULT* hr);
}  // namespace detail

}  // namespace d3d9::hooks
