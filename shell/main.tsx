import { startInterface } from "./frame/startup";
import "./theme.css";
import "./components.css";
import "./frame/frame.css";

const root = document.getElementById("app");
if (root) void startInterface(root);
