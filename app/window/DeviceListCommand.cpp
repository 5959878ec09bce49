// «Данные → Устройства…»: the design's Modbus devices edited in the device dialog, one step of
// undo. What the dialog gives is checked as the design file checks it; a refusal is told and the
// dialog comes back with what was typed.
#include "app/window/DeviceEdit.h"
#include "app/window/Main.h"

void TForm1::DevicesClick()
{
    std::vector<TDeviceTexts> Rows = DeviceTexts(FPanel->Devices());
    while (FPrompt.DevicesDialog(Rows)) {
        TDeviceEdit Edit;
        QString Error;
        if (!DevicesFromTexts(Rows, FPanel->Designs(), Edit, Error)) {
            FPrompt.ErrorBox(Error);
            continue;
        }
        FPanel->SetDevices(Edit.Devices);
        for (const auto& [Id, Source] : Edit.Sources)
            FPanel->SetSource(Id, Source);
        return;
    }
}
