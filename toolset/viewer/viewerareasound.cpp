// What the area view plays: the area's ambient sound and music streams by day or night and by
// the designer's switches, the placed sounds stepped once a frame, and the listener that
// follows the camera.
#include "exobase/c2da.h"
#include "module/area.h"
#include "areaview/areaoverlays.h"
#include "objects/soundinstance.h"
#include "services/krtoptions.h"
#include "sound/exosound.h"
#include "sound/exostreamingsoundsource.h"
#include "veymath/geometry.h"
#include "veymath/quaternion.h"
#include "veyra/scene/camera.h"
#include "veyra/scene/hitinfo.h"
#include "viewer/viewerarea.h"

namespace {

constexpr uint16_t kAmbienceStream = 4;
constexpr uint16_t kMusicStream = 8;
constexpr float kHeadHeight = 1.8f;
constexpr float kTowardsCamera = 1.0f / 6.0f;
const Vector kListenerMarkerColour{0.75f, 0.75f, 0.75f};

// Keeps the stream on the file of the table's row, started and looping, at the volume; a row
// or cell that cannot be read leaves the stream as it is.
void KeepStreamOnRow(CExoStreamingSoundSource& stream, const char* table, int32_t row, uint16_t kind,
                     uint8_t volume) {
    C2DA rules{CResRef(table)};
    if (!rules.Load()) return;
    CExoString cell;
    if (rules.GetString(row, CExoString("Resource"), cell)) {
        const CResRef file(cell);
        // Stopping on a changed file is what lets the IsPlaying test below start the new one. When
        // the file is the same and still playing, neither branch runs and the stream goes on
        // without a break.
        if (!(stream.GetResRef() == file)) stream.Stop();
        if (stream.IsPlaying() == 0) {
            stream.Play(file, kind);
            stream.SetLooping(1);
        }
        // Set on every successful read, so a new volume reaches a stream that is already running
        // without restarting it.
        stream.SetVolume(volume);
    }
    rules.Unload();
}

// Clamps before narrowing: 300 gives 127 and -5 gives 0, where a bare cast of 300 would wrap to
// 44.
uint8_t Volume(int32_t value) { return static_cast<uint8_t>(value < 0 ? 0 : (value > 127 ? 127 : value)); }

}  // namespace

// May be called again at any time: what should play is worked out afresh from the settings,
// DayNight and AmbientOn. InstanceFile must be set by then.
void TfrmViewerArea::ApplyAreaSounds() {
    if (g_pExoSound == nullptr || !AmbientStream || !MusicStream) return;
    g_pExoSound->CheckDevice();
    AreaAudio audio;
    InstanceFile->GetAreaAudio(audio);
    if (Settings->EnvironmentEffects != 0) g_pExoSound->SetEnvironment(static_cast<uint8_t>(audio.EnvAudio));
    // A DayNight value other than 1 takes the night rows and volumes.
    const bool day = DayNight == 1;
    const int32_t ambientRow = day ? audio.AmbientSndDay : audio.AmbientSndNight;
    const uint8_t ambientVolume = day ? audio.AmbientSndDayVol : audio.AmbientSndNitVol;
    const int32_t musicRow = day ? audio.MusicDay : audio.MusicNight;

    // Row 0 stands for no sound. The ambient volume comes from the area, while the music below
    // takes the user's setting, which is an int and so goes through Volume.
    if (Settings->EnableAreaAmbientSound && ambientRow != 0 && AmbientOn)
        KeepStreamOnRow(*AmbientStream, "AmbientSound", ambientRow, kAmbienceStream, ambientVolume);
    else
        AmbientStream->Stop();

    if (Settings->EnableAreaMusic && musicRow != 0 && AmbientOn)
        KeepStreamOnRow(*MusicStream, "AmbientMusic", musicRow, kMusicStream, Volume(Settings->AmbientMusicVolume));
    else
        MusicStream->Stop();
}

// Stores the switch before applying it, because ApplyAreaSounds reads AmbientOn. The placed sounds
// follow at the next UpdateListener, which reads it too.
void TfrmViewerArea::SetAmbientEnabled(bool on) {
    AmbientOn = on;
    ApplyAreaSounds();
}

Vector TfrmViewerArea::ListenerPosition(const Vector& pointUnderView, const Vector& cameraPosition) {
    const Vector raised = pointUnderView + Vector(0.0f, 0.0f, kHeadHeight);
    return raised + (cameraPosition - raised) * kTowardsCamera;
}

void TfrmViewerArea::UpdateListener() {
    if (g_pExoSound == nullptr) return;
    g_pExoSound->CheckDevice();

    const bool placedSounds = Settings->EnableAreaSounds && AmbientOn;
    if (InstanceFile) {
        const float extentY = static_cast<float>(Area->Height) * TArea::kTileSize;
        const float extentX = static_cast<float>(Area->Width) * TArea::kTileSize;
        for (const auto& entry : InstanceFile->SoundList) {
            TKRSoundInstance* sound = entry ? entry->AsSound() : nullptr;
            if (sound == nullptr) continue;
            // Sounds are visited even when switched off, so that each is told to stop playing
            // instead of keeping its last state.
            if (placedSounds)
                sound->Tick(static_cast<uint32_t>(DayNight), extentY, extentX);
            else
                sound->UpdatePlayback(false);
        }
    }
    // The placed sounds above are stepped without a camera, but the listener keeps its last place.
    if (ViewCamera == nullptr) return;

    const int width = GLPanel->ClientWidth();
    const int height = GLPanel->ClientHeight();
    const int centreX = width / 2;
    const int centreY = height - height / 2;
    if (!ListenerHitInfo) ListenerHitInfo = std::make_unique<CHitInfo>(1, kAllWalkSurfaces, 0);
    ListenerHitInfo->Set(1, kAllWalkSurfaces, 0);
    Vector point;
    // A result of 0 means the pick met nothing, as when the camera looks past the area's edge. The
    // view line is then cut with the plane z = 0, so the listener still gets a point.
    if (ViewCamera->Pick(centreX, centreY, &point, ListenerHitInfo.get()) == 0) {
        const Vector start = ViewCamera->GetPosition();
        point = IntersectLinePlane(Vector(0.0f, 0.0f, 1.0f), 0.0f, start,
                                   start + ViewCamera->ScreenToDirection(centreX, centreY));
    }
    const Vector cameraPosition = ViewCamera->GetPosition();
    ListenerPoint = ListenerPosition(point, cameraPosition);

    const Quaternion orientation = ViewCamera->GetOrientation();
    if (Settings->ShowListenerPosition && Settings->EnableAreaSounds && AmbientOn && IsKindVisible(kShowSounds))
        DrawListenerMarker(ListenerPoint, orientation, kListenerMarkerColour, 1.0f, 1.0f);

    // The camera looks along its own -Z with +Y up, and rotating both axes gives the world
    // directions the sound system needs.
    const Vector forward = Quaternion::Rotate(orientation, Vector(0.0f, 0.0f, -1.0f));
    const Vector up = Quaternion::Rotate(orientation, Vector(0.0f, 1.0f, 0.0f));
    g_pExoSound->SetListenerPosition(ListenerPoint.x, ListenerPoint.y, ListenerPoint.z);
    g_pExoSound->SetListenerOrientation(forward.x, forward.y, forward.z, up.x, up.y, up.z);
    g_pExoSound->Update();
}
