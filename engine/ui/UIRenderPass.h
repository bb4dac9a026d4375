#pragma once

namespace engine::ui {

// Installs (once per process) the renderer hook that draws every canvas after the 3D pass of
// the camera that shows it. Canvases call it when created.
void EnsureUIRenderPass();

}  // namespace engine::ui
