// Start-up: the working directory becomes the program's own folder.
#pragma once

/// Changes to the folder holding the running executable. False if it cannot.
bool startdir();
