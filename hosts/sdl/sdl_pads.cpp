#include "hosts/sdl/sdl_pads.h"

#include <array>

namespace botnim::sdl {

namespace {

using host::PadButton;

// SDL's buttons in the standard layout's terms.
constexpr std::array<std::pair<SDL_GameControllerButton, PadButton>, 15> buttons = {{
    {SDL_CONTROLLER_BUTTON_A, PadButton::south},
    {SDL_CONTROLLER_BUTTON_B, PadButton::east},
    {SDL_CONTROLLER_BUTTON_X, PadButton::west},
    {SDL_CONTROLLER_BUTTON_Y, PadButton::north},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, PadButton::left_shoulder},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, PadButton::right_shoulder},
    {SDL_CONTROLLER_BUTTON_BACK, PadButton::back},
    {SDL_CONTROLLER_BUTTON_START, PadButton::start},
    {SDL_CONTROLLER_BUTTON_LEFTSTICK, PadButton::left_stick},
    {SDL_CONTROLLER_BUTTON_RIGHTSTICK, PadButton::right_stick},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, PadButton::up},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, PadButton::down},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, PadButton::left},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PadButton::right},
    {SDL_CONTROLLER_BUTTON_GUIDE, PadButton::guide},
}};

double axis(SDL_GameController* pad, SDL_GameControllerAxis which) {
  return SDL_GameControllerGetAxis(pad, which) / 32767.0;
}

}  // namespace

void SdlPads::start() {
  if (started_) return;
  started_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

void SdlPads::stop() {
  for (auto& [id, pad] : open_) SDL_GameControllerClose(pad.controller);
  open_.clear();
  tracker_ = {};
  if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  started_ = false;
}

std::vector<host::PadChange> SdlPads::handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED: {
      // `which` is the device index here; the pad is known by its instance id.
      SDL_GameController* pad = SDL_GameControllerOpen(event.cdevice.which);
      if (!pad) return {};
      const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
      if (open_.contains(id)) {
        SDL_GameControllerClose(pad);  // already open
        return {};
      }
      host::PadSnapshot state;
      for (const auto& [sdl_button, button] : buttons)
        if (SDL_GameControllerGetButton(pad, sdl_button) != 0)
          state.buttons |= std::uint32_t{1} << static_cast<int>(button);
      state.left_trigger = axis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT);
      state.right_trigger = axis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
      state.stick_x = axis(pad, SDL_CONTROLLER_AXIS_LEFTX);
      state.stick_y = axis(pad, SDL_CONTROLLER_AXIS_LEFTY);
      open_.emplace(id, Open{pad, state});
      return tracker_.update(id, state);
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
      const auto it = open_.find(event.cdevice.which);
      if (it == open_.end()) return {};
      SDL_GameControllerClose(it->second.controller);
      open_.erase(it);
      return tracker_.forget(event.cdevice.which);
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      const auto it = open_.find(event.cbutton.which);
      if (it == open_.end()) return {};
      for (const auto& [sdl_button, button] : buttons) {
        if (sdl_button != event.cbutton.button) continue;
        const std::uint32_t mask = std::uint32_t{1} << static_cast<int>(button);
        host::PadSnapshot& state = it->second.state;
        state.buttons =
            event.cbutton.state == SDL_PRESSED ? state.buttons | mask : state.buttons & ~mask;
      }
      return tracker_.update(it->first, it->second.state);
    }
    case SDL_CONTROLLERAXISMOTION: {
      const auto it = open_.find(event.caxis.which);
      if (it == open_.end()) return {};
      host::PadSnapshot& state = it->second.state;
      const double value = event.caxis.value / 32767.0;
      switch (event.caxis.axis) {
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
          state.left_trigger = value;
          break;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
          state.right_trigger = value;
          break;
        case SDL_CONTROLLER_AXIS_LEFTX:
          state.stick_x = value;
          break;
        case SDL_CONTROLLER_AXIS_LEFTY:
          state.stick_y = value;
          break;
        default:
          return {};
      }
      return tracker_.update(it->first, state);
    }
    default:
      return {};
  }
}

}  // namespace botnim::sdl
