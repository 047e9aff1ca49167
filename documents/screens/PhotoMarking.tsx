// Step 2 of the photo checker: the loaded portrait, on which the user clicks the crown and then the
// chin. Clicks land on a reduced copy; they are handed up in the full image's pixels.
import { Button, Notice } from "../../shell/ui";
import {
  CHIN_PROMPT,
  clickToImage,
  crownPrompt,
  dataUrl,
  type LoadedImage,
  type Marks,
  type PhotoType,
  type Point,
} from "./photoLogic";

export interface PhotoMarkingProps {
  type: PhotoType;
  image: LoadedImage;
  marks: Marks;
  busy: boolean;
  onMark: (point: Point) => void;
  onRemark: () => void;
  onPickAnother: () => void;
}

export function PhotoMarking({ type, image, marks, busy, onMark, onRemark, onPickAnother }: PhotoMarkingProps) {
  const crown = marks.crown;
  return (
    <div class="photo-marking">
      <div class="photo-marking-side">
        <Notice kind="info">{crown ? CHIN_PROMPT : crownPrompt(type)}</Notice>
        <div class="photo-actions">
          {crown && (
            <Button variant="outline" onClick={onRemark}>
              Đánh dấu lại
            </Button>
          )}
          <Button variant="outline" disabled={busy} onClick={onPickAnother}>
            Chọn ảnh khác
          </Button>
        </div>
      </div>
      <div class="photo-marking-stage">
        <div class="photo-marking-frame">
          <img
            class="photo-marking-image"
            src={dataUrl(image.display)}
            alt="Ảnh chân dung — bấm để đánh dấu"
            draggable={false}
            // A freshly loaded portrait may start below the fold; all of it should be in view.
            onLoad={(event) => event.currentTarget.scrollIntoView({ block: "nearest" })}
            onClick={(event) => onMark(clickToImage(event, event.currentTarget.getBoundingClientRect(), image))}
          />
          {crown && (
            <span
              class="photo-marking-dot"
              aria-hidden="true"
              style={{ left: `${(crown.x / image.width) * 100}%`, top: `${(crown.y / image.height) * 100}%` }}
            />
          )}
        </div>
      </div>
    </div>
  );
}
