// CUISlider: a slider UI object: a track image and a knob image that the player drags
// along the track with the primary pointer button. The knob always stays within
// [track start, track start + L], L being the track length minus the knob length, and
// every move writes var_min + trunc(offset * range / L) to the slide variable.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "display/CDisplayObject.h"
#include "display/ILayer.h"

namespace velmora {

class CUISlider : public CDisplayObject {
 public:
  // The pointer as the slider sees it each logic pass: its position in window pixels
  // (the space the slider's world matrix maps into), whether the primary button is
  // down, and whether it went down this frame.
  struct TPointer {
    float x = 0, y = 0;
    bool down = false;
    bool pressed = false;
  };
  using PointerSource = std::function<TPointer()>;
  // Receives each new value while dragging.
  using ValueSink = std::function<void(int value)>;

  struct TSettings {
    float x = 0, y = 0;
    bool horizontal = true;
    int varMin = 0, varMax = 0;
    int initialValue = 0;
  };

  // background and knob are image layers with their surfaces attached.
  CUISlider(std::shared_ptr<ILayer> background, std::shared_ptr<ILayer> knob, const TSettings& settings,
            PointerSource pointer, ValueSink sink);

  std::shared_ptr<IDisplayObject> clone(bool copyState) const override;
  void onUpdate(const CMatrix2D& world, float alpha, std::uint32_t flags) override;
  void onDraw(const CMatrix2D& world, float alpha, std::uint32_t flags) override;
  void clearConsumedDirty() override;
  std::uint32_t getDirty() const override;

  // The knob's coordinate along the slider, in the slider's local pixels.
  float getKnobPosition() const;
  bool isDragging() const { return m_dragging; }
  int getTrackLength() const { return m_trackLength; }
  const std::shared_ptr<ILayer>& getBackground() const { return m_background; }
  const std::shared_ptr<ILayer>& getKnob() const { return m_knob; }

 private:
  float trackStart() const { return m_settings.horizontal ? m_settings.x : m_settings.y; }
  void placeKnob(float position);
  // Maps a window point into local pixels (pixel centre).
  TPoint<float> toLocal(const CMatrix2D& world, const TPointer& pointer) const;
  bool insideBackground(const TPoint<float>& local) const;

  std::shared_ptr<ILayer> m_background;
  std::shared_ptr<ILayer> m_knob;
  TSettings m_settings;
  PointerSource m_pointer;
  ValueSink m_sink;
  int m_trackLength = 0;
  bool m_dragging = false;
  float m_lastPointer = -1;
};

}  // namespace velmora
