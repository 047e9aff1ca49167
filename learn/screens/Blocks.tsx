// The renderers of an article's body blocks.
import type { JSX } from "preact";
import { IconInfo, IconLightbulb, IconWarning, lineIcon } from "../../shell/ui";
import type { Block, CalloutTone } from "./types";

const IconQuestion = lineIcon(
  <>
    <circle cx="12" cy="12" r="9" />
    <path d="M9.6 9.3a2.5 2.5 0 0 1 4.8.9c0 1.7-2.4 2.2-2.4 3.8M12 17h.01" />
  </>,
);

const CALLOUT: Record<CalloutTone, { tone: string; Icon: (props: { size?: number }) => JSX.Element }> = {
  warning: { tone: "tone-warn", Icon: IconWarning },
  tip: { tone: "tone-brand", Icon: IconLightbulb },
  info: { tone: "tone-info", Icon: IconInfo },
};

export function BlockView({ block }: { block: Block }) {
  switch (block.type) {
    case "p":
      return <p class="learn-p">{block.text}</p>;
    case "h2":
      return <h2 class="learn-h2">{block.text}</h2>;
    case "list":
      return block.ordered ? (
        <ol class="learn-list">
          {block.items.map((item, i) => (
            <li key={i}>{item}</li>
          ))}
        </ol>
      ) : (
        <ul class="learn-list">
          {block.items.map((item, i) => (
            <li key={i}>{item}</li>
          ))}
        </ul>
      );
    case "callout": {
      const { tone, Icon } = CALLOUT[block.tone];
      return (
        <div class={`learn-callout ${tone}`} role="note">
          <Icon size={18} />
          <div>
            {block.title && <strong class="learn-callout-title">{block.title}</strong>}
            <p>{block.text}</p>
          </div>
        </div>
      );
    }
    case "compare":
      return (
        <table class="learn-compare">
          <thead>
            <tr>
              <td />
              <th scope="col">{block.columns[0]}</th>
              <th scope="col">{block.columns[1]}</th>
            </tr>
          </thead>
          <tbody>
            {block.rows.map(([label, left, right], i) => (
              <tr key={i}>
                <th scope="row">{label}</th>
                <td>{left}</td>
                <td>{right}</td>
              </tr>
            ))}
          </tbody>
        </table>
      );
    case "example":
      return (
        <div class="learn-example">
          <p class="learn-example-title">{block.title}</p>
          <p>{block.text}</p>
        </div>
      );
    case "why":
      return (
        <div class="learn-why" role="note">
          <IconQuestion size={18} />
          <div>
            <strong class="learn-why-title">Tại sao?</strong>
            <p>{block.text}</p>
          </div>
        </div>
      );
  }
}
