#pragma once

class QWidget;

namespace mervo {

class CameraStream;

// The picture settings of a running camera (brightness, contrast and the like, as the camera
// offers them) as a small modal dialog of sliders; each change reaches the camera at once.
void ShowCameraSettings(QWidget* parent, CameraStream& stream);

}  // namespace mervo
