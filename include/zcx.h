#pragma once
// The ZCXLoader component: compressed tables kept for the whole run.
namespace zcxloader {
bool CreateComponent();   // an empty table list replaces the old one
void DestroyComponent();  // frees every table
}  // namespace zcxloader
