// The web engine's settings for this program, named after its file: without them the Windows
// browser control renders pages in an old compatibility mode in which canvas games do not run.
#pragma once

// Sets the newest document mode and drawing with the graphics card for the running program's
// file name, writing only the values that differ. Before any web view exists.
void SetBrowserFeatures();
// Removes both values for the running program's file name.
void RemoveBrowserFeatures();
