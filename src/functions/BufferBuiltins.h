#pragma once

// Makes the buffer table's locks and registers the buffer builtins.
void Buffer_Init();
