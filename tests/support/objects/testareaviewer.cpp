/*
 * Plays the viewer for an instance file and an area at once, keeping the state a test reads back
 * and a log of calls. Attach makes the two-way link with the area, and the destructor undoes it.
 * Requests about instance history are logged and passed on to the file, while tile and rotation
 * requests end in the log.
 */
#include "support/objects/testareaviewer.h"

#include <cstdio>

#include "module/area.h"
#include "objects/gitfile.h"

namespace krtest {

TestAreaViewer::~TestAreaViewer() {
    // This reads the area, so an attached area must outlive the viewer or be detached first with
    // Attach. An area that has since been given another viewer is left alone.
    if (area != nullptr && area->GetViewer() == this) area->SetViewer(nullptr);
}

void TestAreaViewer::Attach(TGITFile* instanceFile, TArea* shownArea) {
    // The old area is released before the pointer changes; otherwise it would keep pointing at a
    // viewer that no longer shows it. Attaching the same area again unbinds it and binds it anew.
    if (area != nullptr && area->GetViewer() == this) area->SetViewer(nullptr);
    file = instanceFile;
    area = shownArea;
    if (area != nullptr) area->SetViewer(this);
}

void TestAreaViewer::SetUndoPosition(int32_t position) {
    undoPosition = position;
    calls.push_back("SetUndoPosition " + std::to_string(position));
}

void TestAreaViewer::SetCurrentPolygon(TKRPolygon* polygon) {
    currentPolygon = polygon;
    calls.push_back(polygon != nullptr ? "SetCurrentPolygon" : "SetCurrentPolygon null");
}

void TestAreaViewer::SetModified(bool on) {
    modified = on;
    calls.push_back(on ? "SetModified 1" : "SetModified 0");
}

void TestAreaViewer::SetEditModeAndResetGhosts(int32_t mode) {
    editMode = mode;
    calls.push_back("SetEditModeAndResetGhosts " + std::to_string(mode));
}

void TestAreaViewer::UpdateObjectPropertiesItem() { calls.push_back("UpdateObjectPropertiesItem"); }

void TestAreaViewer::UpdateUndoRedo(int32_t undoCount, int32_t redoCount) {
    calls.push_back("UpdateUndoRedo " + std::to_string(undoCount) + " " + std::to_string(redoCount));
}

void TestAreaViewer::ApplyTileChanges(int32_t) { calls.push_back("ApplyTileChanges"); }
void TestAreaViewer::DissolveGroupsInTopRow(int32_t) { calls.push_back("DissolveGroupsInTopRow"); }
void TestAreaViewer::DissolveGroupsInRightColumn(int32_t) { calls.push_back("DissolveGroupsInRightColumn"); }
// The log entry carries no coordinates; the position goes to centredOn, whose entries match the
// "CenterCameraOn" log entries in order.
void TestAreaViewer::CenterCameraOn(const Vector& position) {
    calls.push_back("CenterCameraOn");
    centredOn.push_back(position);
}

void TestAreaViewer::DeletePendingInstances() {
    // Logged before the file is called, so anything the file reports back to this viewer appears
    // after this entry. Without a file only the entry remains.
    calls.push_back("DeletePendingInstances");
    if (file != nullptr) file->DeletePendingInstances();
}

void TestAreaViewer::TrimHistory() {
    calls.push_back("TrimHistory");
    if (file != nullptr) file->AgeKeptInstances();
}

void TestAreaViewer::RewindHistory() {
    calls.push_back("RewindHistory");
    if (file != nullptr) file->RejuvenateKeptInstances();
}

void TestAreaViewer::RotateInstances(int32_t quarterTurns, float oldWidth, float oldHeight, float newWidth,
                                     float newHeight, TdlgProgress*) {
    char text[96];
    // %g drops trailing zeros: one quarter turn from 20 x 30 to 30 x 20 reads "RotateInstances 1
    // 20 30 30 20".
    std::snprintf(text, sizeof(text), "RotateInstances %d %g %g %g %g", quarterTurns, oldWidth, oldHeight, newWidth,
                  newHeight);
    calls.push_back(text);
}

bool TestAreaViewer::GetStartLocation(Vector& position, Quaternion& orientation) {
    // The flag alone decides; when it is false, the caller's position and orientation stay
    // untouched.
    if (!hasStartLocation) return false;
    position = startPosition;
    orientation = startOrientation;
    return true;
}

void TestAreaViewer::SetStartLocation(const Vector& position, const Quaternion& orientation) {
    calls.push_back("SetStartLocation");
    startPosition = position;
    startOrientation = orientation;
}

}  // namespace krtest
