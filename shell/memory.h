// The show's single memory mark over the extender's two pools.
#pragma once

void mark_memory();
void release_to_mark();
