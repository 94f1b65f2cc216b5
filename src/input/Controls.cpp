#include "input/Controls.h"

#include <tinyxml.h>

#include <cstdio>

#include "core/DataFile.h"
#include "core/Exception.h"

Control* Controls::Find(const std::string& name) const {
    auto found = controls.find(name);
    return found == controls.end() ? nullptr : found->second.get();
}

void Controls::Set(const std::string& name, const Control& value) {
    std::unique_ptr<Control>& slot = controls[name];
    if (slot) replaced.push_back(std::move(slot));
    slot = std::make_unique<Control>(value);
}

std::unique_ptr<Controls> LoadControls(const std::string& path) {
    auto result = std::make_unique<Controls>();

    TiXmlDocument document;
    if (!document.LoadFile(path.c_str()))
        throw Exception(path + " couldn't be loaded.", "Invalid permissions? Missing file?");

    TiXmlNode* rootNode = document.FirstChild("Controls");
    TiXmlElement* root = rootNode ? rootNode->ToElement() : nullptr;
    if (!root) throw Exception(path + " is missing the root element.", "Syntax error?");

    // Elements before the first `Control` are ignored; from it on, every element is a control.
    TiXmlNode* firstNode = root->FirstChild("Control");
    TiXmlElement* element = firstNode ? firstNode->ToElement() : nullptr;
    for (; element; element = element->NextSiblingElement()) {
        const char* name = element->Attribute("Name");
        if (!name) throw Exception(path + " is missing the attribute `Name'.", "Syntax error?");
        Control control;
        if (element->QueryIntAttribute("Type", &control.type) != TIXML_SUCCESS)
            throw Exception("Failed to read `Type' attribute.", "Syntax error?");
        if (element->QueryIntAttribute("Button", &control.button) != TIXML_SUCCESS)
            throw Exception("Failed to read `Button' attribute.", "Syntax error?");
        result->Set(name, control);
    }
    return result;
}

void SaveControls(const Controls& controls, const std::string& path) {
    TiXmlDocument document;
    document.LinkEndChild(new TiXmlDeclaration("1.0", "", ""));
    auto* root = new TiXmlElement("Controls");
    document.LinkEndChild(root);
    for (const auto& [name, control] : controls.Entries()) {
        auto* element = new TiXmlElement("Control");
        element->SetAttribute("Name", name);
        element->SetAttribute("Type", control->type);
        element->SetAttribute("Button", control->button);
        root->LinkEndChild(element);
    }

    // The engine's atomic save: the previous file is replaced only once the new one is complete.
    // Every failure, also one to start the save, is the controls file's write error.
    try {
        DataFile file(path, DataFile::Write);
        if (!document.SaveFile(file.File())) throw Exception("", "");
        file.Close();
    } catch (const Exception&) {
        throw Exception(path + " couldn't be written.", "Out of disk space? Invalid permissions?");
    }
}

bool IsKnownControlType(int type) {
    return type == static_cast<int>(ControlType::Keyboard) || type == static_cast<int>(ControlType::Joystick);
}

std::optional<ButtonState> ControlState(const Control& control, const Input& input) {
    if (control.type == static_cast<int>(ControlType::Keyboard)) return input.KeyState(control.button);
    if (control.type != static_cast<int>(ControlType::Joystick))
        throw Exception("invalid `Type'", "Logic error?");
    if (control.button >= 0) return input.JoystickButtonState(control.button, 0);
    if (input.JoystickTotal() < 1) return std::nullopt;

    const JoystickDirections stick = input.JoystickDirection();
    switch (control.button) {
    case -1:
        if (stick.vertical == Direction::Up) return stick.verticalState;
        break;
    case -2:
        if (stick.vertical == Direction::Down) return stick.verticalState;
        break;
    case -3:
        if (stick.horizontal == Direction::Left) return stick.horizontalState;
        break;
    case -4:
        if (stick.horizontal == Direction::Right) return stick.horizontalState;
        break;
    default:
        break;
    }
    return std::nullopt;
}
