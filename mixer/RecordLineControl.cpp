/*
 * Each call builds a temporary CRecordLine for the current device, so the mixer is opened and
 * closed once per call.
 */
#include "mixer/RecordLineControl.h"

#include "mixer/CRecordLine.h"

namespace mervo {

void RecordLineControl::SetRecordLine(int line, int64_t volume) {
  CRecordLine record(waves_, mixers_, line, device_);
  // For a line that is not valid GetMax gives -1, and SetVolume ignores it along with any other
  // value.
  record.SetVolume(volume == -1 ? record.GetMax() : volume);
  record.SelectAsSource();
}

int64_t RecordLineControl::GetRecordLine(int line, int64_t* maximum, int64_t* minimum) {
  CRecordLine record(waves_, mixers_, line, device_);
  if (maximum) *maximum = record.GetMax();
  if (minimum) *minimum = record.GetMin();
  record.SelectAsSource();
  return record.GetVolume();
}

int RecordLineControl::FindRecordDevice() {
  const int count = waves_.CaptureDeviceCount();
  for (int device = 0; device < count; ++device)
    if (CRecordLine(waves_, mixers_, 0, device).IsValid()) return device;
  return -1;
}

}  // namespace mervo
